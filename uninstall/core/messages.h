/*
 * Holds texts that the window and the removal procedure show or log. Some are whole messages.
 * Others are pieces that go around a name, path or number and are joined by plain concatenation,
 * so the spaces at their ends are part of the sentence.
 */
#pragma once

namespace uninstall::text {

inline constexpr const char* kTitle = "Uninstall";
inline constexpr const char* kWindowCaption = "Remove Application";
inline constexpr const char* kConfirm =
    "This will delete all of the files, components, and settings of this application from "
    "your computer.  Do you really want to remove this application?";
inline constexpr const char* kNoArgument =
    "This program is part of an application uninstall, and cannot be started on its own.";
inline constexpr const char* kThreadFailed =
    "An error occurred starting the uninstallation procedure.  Your system may be low on "
    "memory.  Try running Uninstall again after closing all other running applications.";
// This text and the next two reach the window as Latin-1, while the headings are converted from
// the local 8-bit encoding, so these three should stay within plain ASCII.
inline constexpr const char* kCannotOpen =
    "Unable to open uninstall information file.  This application cannot be automatically "
    "uninstalled.  If you want to remove this application, you must delete its files manually.";
inline constexpr const char* kNoMemory =
    "Unable to allocate memory.  Please close all other applications and run Uninstall again.";
inline constexpr const char* kCannotRead =
    "Unable to read configuration information file.  This application cannot be automatically "
    "uninstalled.  If you want to remove this application, you must delete its files manually.";

inline constexpr const char* kHeadingNamed =
    "Uninstall is now removing the following components of ";
inline constexpr const char* kHeadingNamedEnd = " from your computer:";
inline constexpr const char* kHeadingGeneric =
    "Uninstall is now removing the following application components from your computer:";
// Follows the name directly; its leading space also keeps the joined text non-empty when the name
// is empty.
inline constexpr const char* kFinalNamedEnd = " has been successfully removed from your computer.";
inline constexpr const char* kFinalGeneric =
    "The application has been successfully removed from your computer.";

// Log lines, each ended by CR LF.
inline constexpr const char* kLogFile = "Error deleting file: ";
inline constexpr const char* kLogDirectory = "Error removing directory: ";
// The path goes between the two halves: `Directory /opt/app is not empty, so uninstall did not
// delete it.`
inline constexpr const char* kLogNotEmptyStart = "Directory ";
inline constexpr const char* kLogNotEmptyEnd = " is not empty, so uninstall did not delete it.";
inline constexpr const char* kLogRegistry = "Error deleting registry key: ";
inline constexpr const char* kLogRefusedKeyStart = "Registry key ";
inline constexpr const char* kLogRefusedKeyEnd =
    " does not name a folder inside its root, so uninstall did not delete it.";
// The byte offset follows, then the reason in parentheses and what was given up because of it.
inline constexpr const char* kLogDamagedStart =
    "The uninstall information file is damaged at byte ";
inline constexpr const char* kLogEol = "\r\n";

}  // namespace uninstall::text
