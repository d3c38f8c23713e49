#pragma once
// The record as CSV for a teacher's spreadsheet (RFC 4180: comma-separated, fields with a comma,
// a quote or a line break quoted, lines ended by CR LF): a header row, then a row per card.
#include <string>
#include <vector>

#include "practice/record.h"

namespace hm::practice {

// The header's fields, in order.
const std::vector<std::string>& csvColumns();
std::string csvOf(const std::vector<CardResult>& results);
// One field as CSV writes it.
std::string csvField(const std::string& text);

}  // namespace hm::practice
