// Whether the desktop is composed (drawn by the desktop window manager), in
// which case a hidden window's colour-keyed overlay shows nothing on it.
//
// Implements: the real Windows version through RtlGetVersion (GetVersionEx
// answers by the manifest), and DwmIsCompositionEnabled from dwmapi.dll
// loaded by its full system path at the first need, so that the program
// imports no DLL that XP lacks.
// Lacks: nothing; composition switched on or off later (Vista and 7 with
// another theme) is seen at the next ask.
#pragma once

namespace deskloop::win32 {

// Windows 6.2 (8) and later always compose; before that, only with Aero.
bool DesktopIsComposed();
// Composed by Aero, on Windows Vista or 7: the shell's layers differ.
bool DesktopIsComposedByAero();

// Tests only: Wine reports Windows 7 without composition, so the tests
// answer for the system here (aero: the composition is Windows 7's);
// nullptr puts the system's answer back.
using CompositionQuery = bool (*)();
void ReplaceCompositionQueryForTesting(CompositionQuery query, bool aero = false);

}  // namespace deskloop::win32
