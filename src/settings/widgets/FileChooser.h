// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace kostolux {

// One question for an existing file: the sound files of the signals and the programs.
struct TFileRequest final {
    std::string title;
    std::string filter;        // one Qt name filter, e.g. "Sounddateien (*.wav)"
    std::string defaultSuffix; // appended to a typed name without one; empty for none
    std::string proposed;      // proposed file name (path), may be empty
    bool executableOnly = false;
};

// The full path of the chosen file, nullopt when the user cancelled. Replaceable so that
// tests need no desktop dialog.
using TFileChooser =
    std::function<std::optional<std::string>(QWidget* parent, const TFileRequest& request)>;

// The desktop's open-file dialog; with executableOnly it lists folders and executable
// files only and refuses anything else.
std::optional<std::string> ChooseWithFileDialog(QWidget* parent, const TFileRequest& request);

} // namespace kostolux
