# SPDX-License-Identifier: GPL-3.0-or-later
# The program's code in release builds (Release, RelWithDebInfo) with GCC: only the means that
# the figures show to make its start lighter (bench/RESULTS.md, "Link and compile options").
set(kostolux_release_code "$<AND:$<CONFIG:Release,RelWithDebInfo>,$<CXX_COMPILER_ID:GNU>>")

# Code that runs once or at a person's pace is compiled for size: the windows, the dial-up
# control and the desktop layers. The counter, the log and the INI file stay fast.
foreach(library kostolux_ui kostolux_settings_widgets kostolux_dialup_widgets kostolux_dialup
                kostolux_platform)
    target_compile_options(${library} PRIVATE $<${kostolux_release_code}:-Os>)
endforeach()

# Link-time optimisation of the program. Its libraries carry the optimiser's code beside the
# machine code, so the tests and the calculator link them as before and only the program's link
# does the work. Sanitized builds keep the plain link.
if(NOT KOSTOLUX_SANITIZE)
    foreach(library kostolux_core kostolux_log kostolux_settings kostolux_dialup kostolux_platform
                    kostolux_resources kostolux_ui kostolux_settings_widgets
                    kostolux_dialup_widgets kostolux_log_widgets)
        target_compile_options(${library} PRIVATE
                               "$<${kostolux_release_code}:-flto=auto;-ffat-lto-objects>")
    endforeach()
    target_compile_options(kostolux PRIVATE $<${kostolux_release_code}:-flto=auto>)
    target_link_options(kostolux PRIVATE $<${kostolux_release_code}:-flto=auto>)
endif()
