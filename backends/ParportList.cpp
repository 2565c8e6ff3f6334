// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/ParportList.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

namespace hw {
namespace {

// Only "parport" followed by decimal digits and nothing else is accepted: "parport0" gives 0,
// while "parport", "parportx" and "parport1a" give nothing. digits is never empty by the size
// check, and the first-digit test rejects a '-' that from_chars would take.
std::optional<int> PortNumber(std::string_view directoryName)
{
    constexpr std::string_view kPrefix = "parport";
    if (!directoryName.starts_with(kPrefix) || directoryName.size() == kPrefix.size())
        return std::nullopt;
    const std::string_view digits = directoryName.substr(kPrefix.size());
    if (digits[0] < '0' || digits[0] > '9')
        return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return number;
}

std::optional<std::uint16_t> BaseAddress(const std::filesystem::path& file)
{
    // Reading into a long long lets a value above 0xFFFF or below 0 be rejected rather than wrap.
    // Only the first number in the file is read.
    std::ifstream in(file);
    long long base = -1;
    if (!(in >> base) || base < 0 || base > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(base);
}

} // namespace

std::vector<ParportInfo> ReadParportList(const std::string& root)
{
    std::vector<ParportInfo> ports;
    std::error_code error;
    // The error_code form means a missing or unreadable root, or a failed step, ends the loop with
    // what was collected so far instead of throwing.
    for (std::filesystem::directory_iterator item(root, error), end; !error && item != end; item.increment(error)) {
        const std::optional<int> number = PortNumber(item->path().filename().native());
        if (!number)
            continue;
        if (const std::optional<std::uint16_t> base = BaseAddress(item->path() / "base-addr"))
            ports.push_back({*number, *base});
    }
    // Directory order is unspecified; sorting by number puts parport0 first.
    std::sort(ports.begin(), ports.end(),
              [](const ParportInfo& a, const ParportInfo& b) { return a.number < b.number; });
    return ports;
}

} // namespace hw
