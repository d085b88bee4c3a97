// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/ConnectionProfile.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kostolux {

namespace {

// Only a parameter text of exactly ~ is changed, to the same character inside double quotes.
// Unquoted, it would end the program list when read back; a longer text such as ~x stays as it is.
std::string StorableProgramValue(TProgramField field, std::string value) {
    if (field == prParameters && value == ProfileListEnd)
        return "\"" + value + "\"";
    return value;
}

} // namespace

std::string ProfileFieldDefault(TProfileField field) {
    switch (field) {
    case pfZoneIndex:
    case pfLeadTime:
        return "0";
    case pfLogFile:
        return ProfileLogFileFromMenu;
    default:
        return {};
    }
}

// Fills all five fixed positions at once. Field and SetField index lines_ unchecked, and
// ProgramCount subtracts five from its size, so the list must never be shorter.
TConnectionProfile::TConnectionProfile() {
    for (int f = 0; f < ProfileFixedFields; ++f)
        lines_.push_back(ProfileFieldDefault(static_cast<TProfileField>(f)));
}

TConnectionProfile TConnectionProfile::FromLines(std::vector<std::string> lines) {
    TConnectionProfile profile;
    const std::size_t fixed = std::min<std::size_t>(lines.size(), ProfileFixedFields);
    for (std::size_t i = 0; i < fixed; ++i)
        profile.lines_[i] = std::move(lines[i]);
    if (lines.size() > ProfileFixedFields) {
        // Integer division rounds down to whole programs: with 13 lines, 8 follow the fixed
        // fields, 8 / 5 * 5 is 5, so one program is kept and the last 3 lines are dropped.
        const std::size_t complete =
            (lines.size() - ProfileFixedFields) / ProgramFieldCount * ProgramFieldCount;
        profile.lines_.insert(profile.lines_.end(),
                              std::make_move_iterator(lines.begin() + ProfileFixedFields),
                              std::make_move_iterator(lines.begin() + ProfileFixedFields +
                                                      static_cast<std::ptrdiff_t>(complete)));
    }
    return profile;
}

void TConnectionProfile::SetField(TProfileField field, std::string value) {
    lines_[field] = std::move(value);
}

int TConnectionProfile::ProgramCount() const {
    return static_cast<int>(lines_.size() - ProfileFixedFields) / ProgramFieldCount;
}

TProgramEntry TConnectionProfile::Program(int index) const {
    return {ProgramField(index, prFileName), ProgramField(index, prStartMoment),
            ProgramField(index, prWindowMode), ProgramField(index, prCloseAtEnd),
            ProgramField(index, prParameters)};
}

const std::string& TConnectionProfile::ProgramField(int index, TProgramField field) const {
    // Program 1, prWindowMode is at 5 + 5 * 1 + 2 = 12; at() throws for a position past the end of
    // the list.
    return lines_.at(static_cast<std::size_t>(ProgramPosition(index, field)));
}

void TConnectionProfile::SetProgramField(int index, TProgramField field, std::string value) {
    lines_.at(static_cast<std::size_t>(ProgramPosition(index, field))) =
        StorableProgramValue(field, std::move(value));
}

// The order of the appends must match the values of TProgramField, as each field is found again by
// its position alone.
void TConnectionProfile::AddProgram(const TProgramEntry& program) {
    lines_.push_back(program.FileName);
    lines_.push_back(program.StartMoment);
    lines_.push_back(program.WindowMode);
    lines_.push_back(program.CloseAtEnd);
    lines_.push_back(StorableProgramValue(prParameters, program.Parameters));
}

void TConnectionProfile::RemoveProgram(int index) {
    if (index < 0 || index >= ProgramCount())
        return;
    // The five strings go together, so later programs move down by one index: removing program 0
    // erases positions 5 to 9, and the former program 1 is then program 0.
    const auto first = lines_.begin() + ProgramPosition(index, prFileName);
    lines_.erase(first, first + ProgramFieldCount);
}

} // namespace kostolux
