// SPDX-FileCopyrightText: 2026 The Zelvane developers
// SPDX-License-Identifier: MIT
#pragma once

// Resource ids shared by tavik.rc and the encoder's window.
#define IDI_TAVIK 1
#define IDD_RESULT 100
#define IDC_HEADING 101
#define IDC_PROGRESS 102
#define IDC_SUMMARY 103
#define IDC_MORSE 104
