/* Sanitizer builds only: linked into every executable of the project.
 *
 * System libraries (the graphics driver behind SDL's video, D-Bus) keep caches that live until
 * the process ends; when SDL unloads them, LeakSanitizer sees those allocations as leaks it
 * cannot even attribute. With unloading turned into a no-op they stay reachable, so leak
 * checking stays on for the app's own code, in every test and in the app. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}

/* Leaks inside system libraries that no caller can free. */
const char* __lsan_default_suppressions(void) {
    return "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n"
           "leak:libX11.so\n"
           "leak:libxcb.so\n";
}
