#pragma once
// Programs outside the player that its menus start: a text editor and the quest editor,
// each with the quest's path as its last argument, detached and without a shell.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavrin::ui {

// A program and its arguments, ready to start.
struct Command {
    QString program;
    QStringList arguments;
    bool operator==(const Command&) const = default;
};

// A command line's words as a shell splits them: blanks separate them, quotes group them
// ('...' takes everything as written, "..." all but \" \\ \$ \`), a backslash takes the next
// character as written; nothing is expanded. nullopt for an open quote or a final backslash.
std::optional<QStringList> ShellWords(const QString& text);

// The quest's path as the one argument; none while no quest was opened.
QStringList FileArguments(const QString& file);

// Looks up an environment variable; empty when unset.
using Environment = std::function<QString(const char*)>;
Environment ProcessEnvironment();

// The desktop's preferred application for plain text, from the XDG MIME application lists
// and its desktop entry's Exec line, as a command opening `file`; nullopt when none is set.
std::optional<Command> DesktopTextEditor(const QString& file, const Environment& env);

// What "Блокнот" starts: the command line of the setting followed by `file`; for the
// setting's Windows default "notepad.exe", the desktop's text editor instead. nullopt when
// there is no such editor or the line cannot be split.
std::optional<Command> NotepadCommand(const QString& setting, const QString& file,
                                      const Environment& env);

// The quest editor "editor" beside the player; empty when there is none.
QString QuestEditorProgram(const QString& program_folder);

// The player's manual as installed with it (<prefix>/share/tavrin/manual/index.html beside
// <prefix>/bin); empty when it is not installed.
QString ManualPath(const QString& program_folder);
// Opens the manual in the desktop's viewer; false when it could not.
bool OpenManual(const QString& manual);

// Starts a command detached from the player; false when it could not be started.
bool StartDetached(const Command& command);

}  // namespace tavrin::ui
