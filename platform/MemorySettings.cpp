// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/MemorySettings.h"

namespace platform {

// Trims blanks and tabs at both ends, then lowers only ASCII letters: "  Port A\t" becomes "port
// a". A name of nothing but blanks gives the empty key.
std::string MemorySettings::Key(std::string_view name)
{
    constexpr std::string_view kBlanks = " \t";
    const auto first = name.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    std::string key(name.substr(first, name.find_last_not_of(kBlanks) - first + 1));
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

int MemorySettings::GetInt(const std::string& section, const std::string& entry, int defaultValue) const
{
    // Both names go through Key, so " CHIP " and "chip" find the same entry as the write stored.
    const auto found = m_values.find({Key(section), Key(entry)});
    return found == m_values.end() ? defaultValue : found->second;
}

bool MemorySettings::WriteInt(const std::string& section, const std::string& entry, int value)
{
    m_values[{Key(section), Key(entry)}] = value;
    return true;
}

} // namespace platform
