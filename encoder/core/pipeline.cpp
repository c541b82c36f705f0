// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "pipeline.h"

#include "pipeline_steps.h"
#include "report.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <vector>

#if TAVIK_PARALLEL
#include <thread>
#endif

namespace tavik {

namespace {

// Encodes a file into Morse through a FileLayer and reports the outcome in a FileResult.
// encodeThrough fills in the paths, then turns a failed Step or a caught exception into error
// text. Under it, encodeAll opens the input, creates the temporary, runs one of two encoding loops
// and commits. Both loops take their input from a PieceReader, which returns false from next for
// the end and for a failure alike, so stopped must be asked afterwards. The preview and the byte
// counts build up in the shared FileResult.
constexpr std::size_t previewSize = 4096;

// A name in a message, which is shown on a console or in a window.
std::string quoted(const std::string &path)
{
    std::string text(1, '"');
    text += shownName(path);
    text += '"';
    return text;
}

// Why the file was not encoded, naming it as shownName shows it.
std::string describe(const Step &step, const FileResult &result, const FileLayer &files)
{
    switch (step.failure) {
    // Success has no message and falls through to the empty string; encodeThrough asks for a
    // description only after a failure.
    case Step::None:
        break;
    case Step::NoName:
        return "no file name was given";
    case Step::CannotRead:
        return "cannot read " + quoted(result.inputPath) + ": " + files.errorText(step.error, result.inputPath);
    case Step::CannotWrite:
        return "cannot write " + quoted(result.outputPath) + ": " + files.errorText(step.error, result.outputPath);
    case Step::Folder:
        return notATextFile(result.inputPath, NotText::Folder);
    case Step::Device:
        return notATextFile(result.inputPath, NotText::Device);
    case Step::Cancelled:
        return "cancelled";
    case Step::CannotEncode:
        return "cannot encode " + quoted(result.inputPath) + ": " + files.errorText(step.error, result.inputPath);
    }
    return {};
}

Step writeMorse(FileLayer &files, FileResult &result, std::string_view morse)
{
    // The separator is empty because a single encoder runs across all pieces and puts out any
    // spacing between them itself.
    recordMorse(result, {}, morse);
    return files.write(morse.data(), morse.size());
}

} // namespace

// One piece after another, on this thread alone: one encoder reads them in
// turn, as it would the whole text, and no joining is needed.
Step encodeInTurn(PieceReader &reader, FileLayer &files, FileResult &result)
{
    MorseEncoder encoder;
    PieceInput input;
    // finish writes into this buffer too, so it needs room even when the input is empty and the
    // loop never runs.
    std::vector<char> morse(64);
    while (reader.next(input)) {
        // Sized for the worst case before encoding, since encode gets only a pointer and no limit.
        // The buffer never shrinks, so pieces of similar size reuse it.
        morse.resize(std::max(morse.size(), std::string_view(input).size() * MorseEncoder::maxOutputPerByte + 64));
        const std::size_t size = encoder.encode(input, morse.data());
        if (const Step written = writeMorse(files, result, {morse.data(), size}); !written)
            return written;
    }
    // A failed or cancelled read must not reach finish, or cut-off text would be committed as
    // complete.
    if (reader.stopped())
        return reader.outcome();
    const std::size_t size = encoder.finish(morse.data());
    if (const Step written = writeMorse(files, result, {morse.data(), size}); !written)
        return written;
    result.stats = encoder.stats();
    return {};
}

namespace {

Step encodeAll(FileLayer &files, FileResult &result, Progress *progress, const Plan &plan)
{
    if (result.inputPath.empty())
        return {Step::NoName};
    // The input comes first: a missing or refused one then leaves no temporary behind, and the
    // Linux layer's createTemporary uses the status and path that openInput stored.
    if (const Step opened = files.openInput(result); !opened)
        return opened;
    if (const Step created = files.createTemporary(); !created)
        return created;
    // With a size of 0 each read would return 0 bytes, which next takes for the end of the input.
    PieceReader reader(files, result, progress, std::max<std::size_t>(plan.pieceSize, 1));
#if TAVIK_PARALLEL
    const Step encoded = plan.threads > 1 ? encodeInParallel(reader, files, result, plan.threads)
                                          : encodeInTurn(reader, files, result);
#else
    const Step encoded = encodeInTurn(reader, files, result);
#endif
    if (!encoded)
        return encoded;
    if (const Step committed = files.commit(); !committed)
        return committed;
    // Shown to the user: say exactly where it is.
    if (std::string shown = files.finalOutputPath(); !shown.empty())
        result.outputPath = std::move(shown);
    return {};
}

} // namespace

bool PieceReader::next(PieceInput &input)
{
    while (!done()) {
        if (progress_ && progress_->cancel) {
            outcome_ = {Step::Cancelled};
            return false;
        }
        const std::size_t have = carry_.size();
        // The spare four bytes save a new allocation when a few bytes are carried: a piece size of
        // 262144 gives room for 262148, so a later piece with 3 carried bytes needs 262147 and
        // fits.
        if (input.capacity_ < have + pieceSize_) {
            // A character's few bytes at most are carried: room for four.
            input.capacity_ = std::max(have, std::size_t{4}) + pieceSize_;
            input.data_.reset(new char[input.capacity_]);
        }
        char *const data = input.data_.get();
        // The carried bytes live outside the input's buffer, so they survive its replacement above
        // and go in front of the newly read ones.
        carry_.copy(data, have);
        carry_.clear();
        std::size_t got = 0;
        if (const Step read = files_.read(data + have, pieceSize_, got); !read) {
            outcome_ = read;
            return false;
        }
        result_.bytesRead += got;
        if (progress_)
            progress_->bytesRead = result_.bytesRead;
        atEnd_ = got == 0;
        const std::string_view piece(data, have + got);
        // At the end nothing more can complete a split character, so the carried bytes are handed
        // out as they are instead of being lost.
        const std::size_t cut = atEnd_ ? piece.size() : cutPoint(piece);
        carry_.assign(piece.substr(cut));
        input.size_ = cut;
        if (cut > 0)
            return true; // else all of it carried, or nothing left: read on
    }
    return false;
}

void recordMorse(FileResult &result, std::string_view separator, std::string_view morse)
{
    // Appending may overshoot before the cut: 4000 characters held, a separator of 3 and 200 of
    // Morse make 4203, trimmed to 4096, while bytesWritten still grows by the full 203.
    if (result.preview.size() < previewSize) {
        result.preview.append(separator);
        result.preview.append(morse.substr(0, previewSize));
        result.preview.resize(std::min(result.preview.size(), previewSize));
    }
    result.bytesWritten += separator.size() + morse.size();
}

void joinPiece(PieceJoiner &joiner, Slot &slot, FileResult &result)
{
    // join sets slot.skip, which slot.morse() reads, so it must run before the recording below.
    // Pieces must arrive here in input order.
    slot.separator = joiner.join(slot.piece, slot.input, slot.skip);
    recordMorse(result, slot.separator, slot.morse());
}

Step writePiece(FileLayer &files, const Slot &slot)
{
    const std::string_view morse = slot.morse();
    if (const Step written = files.write(slot.separator.data(), slot.separator.size()); !written)
        return written;
    return files.write(morse.data(), morse.size());
}

unsigned encodingThreads()
{
#if TAVIK_PARALLEL
    // hardware_concurrency may return 0 when the number is unknown; the clamp makes that 1, and 32
    // becomes 8.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
#else
    return 1;
#endif
}

FileResult encodeThrough(FileLayer &files, const std::string &inputPath, Progress *progress, const Plan &plan)
{
    FileResult result;
    // Both paths are set before any step runs, as openInput reads them and describe names them in
    // errors.
    result.inputPath = inputPath;
    result.outputPath = inputPath + ".morse";
    Step step;
    try {
        step = encodeAll(files, result, progress, plan);
    } catch (const std::bad_alloc &) {
        step = {Step::CannotEncode, files.outOfMemory()};
    } catch (const std::system_error &error) {
        // A thread that could not be started: its error is the C library's.
        step = {Step::CannotEncode, error.code().value()};
    }
    result.ok = static_cast<bool>(step);
    if (!result.ok) {
        result.error = describe(step, result, files);
        // Counts from an encoding that failed are dropped, so they cannot pass for those of a
        // whole file.
        result.stats = {};
    }
    return result;
}

} // namespace tavik
