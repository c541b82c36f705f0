// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#include "console_text.h"

#include "utf8.h"

#include <algorithm>
#include <cstdio>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace tavik {

namespace {

// The character's form in the console's set, or nothing where it has none
// that an 8-bit terminal shows as a character.
std::string convert(iconv_t converter, std::string_view character)
{
    // Without a converter no character has a form, so forConsole escapes every byte outside ASCII.
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    char in[4];
    char out[16];
    character.copy(in, sizeof in);
    char *from = in;
    char *to = out;
    std::size_t left = character.size();
    std::size_t room = sizeof out;
    // The whole character must be consumed, and the second call writes any closing shift sequence,
    // so that each form stands on its own.
    const bool done = iconv(converter, &from, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0
        && iconv(converter, nullptr, nullptr, &to, &room) != static_cast<std::size_t>(-1);
    iconv(converter, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    if (!done)
        return {};
    const std::string form(out, static_cast<std::size_t>(to - out));
    // In windows-1252 the euro sign is 0x80, so it is refused here and escaped.
    for (const char byte : form) {
        if (static_cast<unsigned char>(byte) >= 0x80 && static_cast<unsigned char>(byte) <= 0x9F)
            return {};
    }
    return form;
}

} // namespace

std::string localeCharset()
{
    // Reads the locale from the environment without changing the program's own.
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale)
        return "ANSI_X3.4-1968";
    // Copied before freelocale, after which the library's string may no longer be valid.
    std::string charset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return charset;
}

std::string forConsole(std::string_view text, const std::string &charset)
{
    if (charset == "UTF-8")
        return std::string(text);
    const iconv_t converter = iconv_open(charset.c_str(), "UTF-8");
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text[0]);
        if (lead < 0x80) {
            shown += text[0];
            text.remove_prefix(1);
            continue;
        }
        // Whether the sequence is whole and valid, the conversion tells.
        const auto length = static_cast<std::size_t>(std::max(utf8::leadOf(lead).length, 1));
        // substr stops at the end of the text, so a sequence cut short there is taken as it is;
        // iconv refuses it and its bytes are escaped.
        const std::string_view character = text.substr(0, length);
        text.remove_prefix(character.size());
        if (const std::string form = convert(converter, character); !form.empty()) {
            shown += form;
            continue;
        }
        // U+0106 is the bytes C4 86; ISO-8859-1 lacks it, so it is shown as \xC4\x86.
        for (const char byte : character) {
            char code[8];
            // The cast to unsigned char prevents sign extension, which would print more than two
            // digits.
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(byte)));
            shown += code;
        }
    }
    if (converter != reinterpret_cast<iconv_t>(-1))
        iconv_close(converter);
    return shown;
}

} // namespace tavik
