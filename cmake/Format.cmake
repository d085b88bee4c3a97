# SPDX-License-Identifier: GPL-3.0-or-later
# "format" rewrites every C++ file with the project's .clang-format; "format-check" fails on
# the first file that differs. Debian 12's clang-format 14 is the reference version.
find_program(KOSTOLUX_CLANG_FORMAT NAMES clang-format-14 clang-format)
if(NOT KOSTOLUX_CLANG_FORMAT)
    # CI runs format-check: a machine without the tool must not get that far first.
    if("$ENV{CI}" STREQUAL "true")
        message(FATAL_ERROR "clang-format not found (Debian package clang-format, "
                            "deps/debian-test-packages.txt): CI checks the format with it")
    endif()
    message(WARNING "clang-format not found (Debian package clang-format): no format targets")
    return()
endif()

file(GLOB_RECURSE KOSTOLUX_FORMAT_FILES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
     ${PROJECT_SOURCE_DIR}/app/*.cpp ${PROJECT_SOURCE_DIR}/app/*.h
     ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
     ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h
     ${PROJECT_SOURCE_DIR}/fuzz/*.cpp ${PROJECT_SOURCE_DIR}/fuzz/*.h)

add_custom_target(format
                  COMMAND ${KOSTOLUX_CLANG_FORMAT} -i ${KOSTOLUX_FORMAT_FILES}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  COMMENT "clang-format -i on every C++ file"
                  VERBATIM)
add_custom_target(format-check
                  COMMAND ${KOSTOLUX_CLANG_FORMAT} --dry-run -Werror ${KOSTOLUX_FORMAT_FILES}
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  COMMENT "Checking the format of every C++ file"
                  VERBATIM)
