// SPDX-FileCopyrightText: 2027 The Zelvane developers
// SPDX-License-Identifier: MIT
//
// The Morse core alone, on one thread, on texts in memory: each file is cut
// into 256 KiB pieces as the file pipeline cuts it and encoded piece by piece
// through encodePiece, the first piece listing its own characters with no
// code and the others counting the text's list, as in the pipeline once the
// list is full. Prints the best of ROUNDS runs a file, in ms and ns a byte.
//   bench_encoder_pieces [-r ROUNDS] FILE...        (ROUNDS default 15)

#include "morse.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char **argv)
{
    int rounds = 15;
    int first = 1;
    if (argc > 2 && std::string_view(argv[1]) == "-r") {
        rounds = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    for (int a = first; a < argc; ++a) {
        std::ifstream file(argv[a], std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<std::string_view> pieces;
        for (std::string_view rest(text); !rest.empty();) {
            std::string_view piece = rest.substr(0, 256 * 1024);
            if (piece.size() < rest.size())
                piece = piece.substr(0, tavik::cutPoint(piece));
            pieces.push_back(piece);
            rest.remove_prefix(piece.size());
        }
        tavik::EncodedPiece encoded;
        double best = 1e18;
        std::size_t output = 0;
        for (int r = 0; r < rounds; ++r) {
            const auto start = std::chrono::steady_clock::now();
            std::vector<std::string> listed;
            output = 0;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                tavik::encodePiece(pieces[i], encoded, i == 0, i == 0 ? nullptr : &listed);
                output += encoded.size;
                if (i == 0) {
                    for (const tavik::UnknownCharacter &u : encoded.stats.unknownCharacters) {
                        if (listed.size() < tavik::MorseEncoder::maxListed)
                            listed.push_back(u.text);
                    }
                }
            }
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        std::printf("%-40s %9.2f ms %6.2f ns/byte  %zu bytes of Morse\n", argv[a], best,
                    text.empty() ? 0.0 : best * 1e6 / static_cast<double>(text.size()), output);
    }
    return 0;
}
