// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

#include "file_result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavik {

// How a step of encoding a file went: on a failure, which kind, with the
// platform's error number (errno, GetLastError()) where it has one.
struct Step
{
    enum Failure : std::uint8_t { None, NoName, CannotRead, CannotWrite, Folder, Device, Cancelled, CannotEncode };
    Failure failure = None;
    int error = 0;

    explicit operator bool() const { return failure == None; }
};

// What encoding a file needs of the platform: one object per file, which
// holds its input and its temporary output, and removes the temporary when
// it goes unless it was committed. The core calls these in this order.
class FileLayer
{
public:
    virtual ~FileLayer() = default;

    // Opens the input named by result.inputPath for reading; a folder or a
    // device is refused. It may name the output anew (result.outputPath)
    // after the file as the system opened it.
    virtual Step openInput(FileResult &result) = 0;

    // Makes the hidden temporary beside the output, open to the owner alone
    // until it has the access the output is to have.
    virtual Step createTemporary() = 0;

    // Reads up to `size` bytes into `data`; `got` is 0 at the end.
    virtual Step read(char *data, std::size_t size, std::size_t &got) = 0;

    // Writes all of `data` to the temporary.
    virtual Step write(const char *data, std::size_t size) = 0;

    // Writes the temporary to the disk and moves it over the output; on a
    // failure it is removed, and an older output stays as it was.
    virtual Step commit() = 0;

    // The output's path as the user is to read it, once committed: absolute,
    // as the system names it. Empty where the system cannot say.
    virtual std::string finalOutputPath() = 0;

    // The platform's text for its error number, about the file at `path`.
    virtual std::string errorText(int error, const std::string &path) const = 0;

    // The platform's error number for memory that cannot be had.
    virtual int outOfMemory() const = 0;
};

} // namespace tavik
