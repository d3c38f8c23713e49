# Makes one help card again, from a fresh documents folder, as the build does, and compares it
# with the card the build made: two builds of one commit must give the same cards.
#   cmake -DHARMOLIN=... -DHELPCARD=... -DSCRIPT=... -DCARD=... -DLANG=... -DSCENE=...
#         -DRESOURCES=... -DFONT_SANS=... -DFONT_BOLD=... -DBUILT=... -DWORK=... -P make_again.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/documents)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
unset(ENV{HARMOLIN_DOCUMENTS})
unset(ENV{HARMOLIN_SETTINGS})
unset(ENV{HARMOLIN_RESOURCES})
execute_process(
  COMMAND ${HARMOLIN} --headless --draw-only-shots --scene ${SCENE} --language ${LANG} --resources ${RESOURCES}
          --documents ${WORK}/documents --script ${SCRIPT}
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} (${LANG}) failed: ${err}")
endif()
execute_process(
  COMMAND ${HELPCARD} --shot shot.png --layout layout.json --card ${CARD} --lang ${LANG}
          --font-sans ${FONT_SANS} --font-bold ${FONT_BOLD} --out card.png
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the card of ${CARD} (${LANG}) failed: ${err}")
endif()
file(SHA256 ${WORK}/card.png again)
file(SHA256 ${BUILT} built)
if(NOT again STREQUAL built)
  message(FATAL_ERROR "${BUILT} came out differently when made again (see ${WORK}/card.png)")
endif()
file(REMOVE_RECURSE ${WORK})
