/*
 * Finds and starts programs outside the player. A menu's setting or the desktop's MIME lists
 * become a Command, a program with separate arguments, which StartDetached runs. No shell sees the
 * command, so the quoting in settings and Exec lines is undone here by ShellWords, and a path with
 * blanks stays one argument. Failures come back as nullopt, an empty string or false.
 */
#include "player/ui/external_programs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QUrl>

namespace tavrin::ui {
namespace {

// A variable set to nothing counts as unset, as the XDG rules ask.
QString EnvOr(const Environment& env, const char* name, const QString& fallback) {
    const QString v = env(name);
    return v.isEmpty() ? fallback : v;
}

// Empty parts are dropped: "/a::/b" gives "/a" and "/b".
QStringList SplitDirs(const QString& list) {
    QStringList dirs;
    for (const QString& d : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) dirs << d;
    return dirs;
}

// The value of `key` in section `section` of a desktop-style key file.
QString KeyFileValue(const QString& path, const QString& section, const QString& key) {
    QFile file(path);
    // A file that is missing or can't be read gives an empty value, so callers can try paths
    // without checking them first.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&file);
    bool inside = false;
    const QString wanted = QLatin1Char('[') + section + QLatin1Char(']');
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any other section header ends the wanted section, so the same key elsewhere is not
            // picked up.
            inside = line == wanted;
            continue;
        }
        if (!inside) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The line is cut at its first equals sign, so "Exec=app --x=1" gives "app --x=1". The
        // first match in the section wins, and a line with nothing before the sign is skipped.
        if (eq > 0 && line.left(eq).trimmed() == key) return line.mid(eq + 1).trimmed();
    }
    return {};
}

// An Exec line's words with `file` where its first field code for files stands (at the end
// when it has none; nowhere when it is empty); other field codes are dropped. Nothing for a
// malformed line.
std::optional<QStringList> ExecWords(const QString& exec, const QString& file) {
    // The line is split before the file is put in, so blanks or quotes in the path can't break it
    // up. "app --new %U" with "/q/a b.txt" gives "app", "--new" and "/q/a b.txt".
    const auto split = ShellWords(exec);
    if (!split) return std::nullopt;
    QStringList words;
    bool placed = false;
    for (const QString& w : *split) {
        QString word;
        for (qsizetype i = 0; i < w.size(); ++i) {
            // A percent sign that ends the word has no code after it and is kept as written.
            if (w[i] != QLatin1Char('%') || i + 1 == w.size()) {
                word += w[i];
                continue;
            }
            const QChar code = w[++i];
            if (code == QLatin1Char('%')) {
                word += code;
            } else if (QStringLiteral("fFuU").contains(code) && !placed) {
                word += file;
                placed = true;
            }
        }
        // A word left empty by its field codes, such as a lone "%i", is dropped, while an empty
        // word written as quotes has no percent sign and stays.
        if (!word.isEmpty() || !w.contains(QLatin1Char('%'))) words << word;
    }
    // Callers take front() as the program, so an empty list is never returned.
    if (words.isEmpty()) return std::nullopt;
    if (!placed && !file.isEmpty()) words << file;
    return words;
}

}  // namespace

// Walks the text once, adding to word until a blank ends it. Quoted and plain pieces that touch
// form one word: a "b c"d gives "a" and "b cd".
std::optional<QStringList> ShellWords(const QString& text) {
    QStringList words;
    QString word;
    bool have = false;  // a word has begun, perhaps an empty one in quotes
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0) return std::nullopt;
            word += text.mid(i + 1, end - i - 1);
            have = true;
            // Leaves i on the closing quote, which the loop's own step then passes.
            i = end;
        } else if (c == QLatin1Char('"')) {
            have = true;
            // Starts after the opening quote and stops on the closing one. A backslash before any
            // other character stays in the word, so "\n" in double quotes gives a backslash and an
            // n.
            for (++i;; ++i) {
                if (i == text.size()) return std::nullopt;
                if (text[i] == QLatin1Char('"')) break;
                // Inside double quotes a backslash only takes away the meaning of these.
                if (text[i] == QLatin1Char('\\') && i + 1 < text.size() &&
                    QStringLiteral("\"\\$`").contains(text[i + 1]))
                    ++i;
                word += text[i];
            }
        } else if (c == QLatin1Char('\\')) {
            if (++i == text.size()) return std::nullopt;
            word += text[i];
            have = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            // Testing have rather than the word's length keeps '' as an empty argument, while a
            // run of blanks adds nothing.
            if (have) words << word;
            word.clear();
            have = false;
        } else {
            word += c;
            have = true;
        }
    }
    if (have) words << word;
    return words;
}

QStringList FileArguments(const QString& file) {
    return file.isEmpty() ? QStringList() : QStringList{file};
}

Environment ProcessEnvironment() {
    return [](const char* name) { return qEnvironmentVariable(name); };
}

// Gathers desktop entry names in order of preference, then returns the first one that can be used.
// A name may turn up in several lists; trying it again only costs time.
std::optional<Command> DesktopTextEditor(const QString& file, const Environment& env) {
    const QString home = env("HOME");
    const QString config_home = EnvOr(env, "XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    const QString data_home =
        EnvOr(env, "XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    const QStringList config_dirs =
        SplitDirs(EnvOr(env, "XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")));
    const QStringList data_dirs =
        SplitDirs(EnvOr(env, "XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")));

    // The user's own directory comes first, so an entry there hides one of the same name in the
    // system directories.
    QStringList app_dirs{data_home + QStringLiteral("/applications")};
    for (const QString& d : data_dirs) app_dirs << d + QStringLiteral("/applications");

    // The user's and the system's choices first, then what is installed for the type.
    QStringList lists{config_home + QStringLiteral("/mimeapps.list")};
    for (const QString& d : config_dirs) lists << d + QStringLiteral("/mimeapps.list");
    for (const QString& d : app_dirs) lists << d + QStringLiteral("/mimeapps.list");
    QStringList candidates;
    const QString type = QStringLiteral("text/plain");
    for (const QString& list : lists) {
        // The value is a list, so "a.desktop;b.desktop;" adds two candidates in that order; a
        // missing file or key adds none.
        candidates << KeyFileValue(list, QStringLiteral("Default Applications"), type)
                          .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    for (const QString& d : app_dirs) {
        candidates << KeyFileValue(d + QStringLiteral("/defaults.list"),
                                   QStringLiteral("Default Applications"), type)
                          .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    // These come last, so a merely installed application is used only when no preferred one works.
    for (const QString& d : app_dirs) {
        candidates << KeyFileValue(d + QStringLiteral("/mimeinfo.cache"),
                                   QStringLiteral("MIME Cache"), type)
                          .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    for (const QString& id : candidates) {
        for (const QString& d : app_dirs) {
            const QString entry = d + QLatin1Char('/') + id;
            // A missing entry moves on to the next directory, whereas the breaks below give up the
            // name altogether, so a hidden entry of the same name is not used instead.
            if (!QFileInfo::exists(entry)) continue;
            // A terminal program started without a terminal shows nothing.
            if (KeyFileValue(entry, QStringLiteral("Desktop Entry"), QStringLiteral("Terminal"))
                    .compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
                break;
            const QString exec = KeyFileValue(entry, QStringLiteral("Desktop Entry"),
                                              QStringLiteral("Exec"));
            // An entry without an Exec line gives no words and is passed over like a malformed
            // one.
            const auto words = ExecWords(exec, file);
            if (!words) break;  // try the next application
            // The file is already among the words, so it must not be added again.
            Command c{words->front(), words->mid(1)};
            return c;
        }
    }
    return std::nullopt;
}

std::optional<Command> NotepadCommand(const QString& setting, const QString& file,
                                      const Environment& env) {
    const QString line = setting.trimmed();
    // Only the bare name, in any letter case, stands for the default; with arguments after it the
    // line is split and used as written.
    if (line.isEmpty() || line.compare(QStringLiteral("notepad.exe"), Qt::CaseInsensitive) == 0)
        return DesktopTextEditor(file, env);
    const auto words = ShellWords(line);
    if (!words || words->isEmpty()) return std::nullopt;
    // The setting "myedit -n" with "/q/a b.txt" starts myedit with the arguments "-n" and "/q/a
    // b.txt". Without a file nothing is added.
    return Command{words->front(), words->mid(1) + FileArguments(file)};
}

// A directory of that name, or a file that can't be executed, counts as no editor.
QString QuestEditorProgram(const QString& program_folder) {
    const QFileInfo editor(QDir(program_folder).filePath(QStringLiteral("editor")));
    return editor.isFile() && editor.isExecutable() ? editor.absoluteFilePath() : QString();
}

QString ManualPath(const QString& program_folder) {
    const QFileInfo manual(
        QDir(program_folder).filePath(QStringLiteral("../share/tavrin/manual/index.html")));
    // The canonical path has the ".." resolved: from /usr/bin it is
    // /usr/share/tavrin/manual/index.html, unless links lead elsewhere.
    return manual.isFile() ? manual.canonicalFilePath() : QString();
}

bool OpenManual(const QString& manual) {
    return !manual.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}

bool StartDetached(const Command& command) {
    // A setting of just '' splits into one empty word and so reaches this point with an empty
    // program name.
    if (command.program.isEmpty()) return false;
    return QProcess::startDetached(command.program, command.arguments);
}

}  // namespace tavrin::ui
