// The text of one INI file held as its lines, with the lookup and change
// rules of Windows profile files: "[Section]" lines open a section, "key=value"
// lines hold entries, section and key names compare without regard to case,
// values are read trimmed with one pair of enclosing quotes removed. Lines the
// rules do not understand (comments, a line without "=", a "[" line without
// "]") are kept as they are and never count as entries, so rewriting a file
// loses nothing of it. The file text is Windows-1252 with CR LF line ends.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class IniDocument {
public:
    IniDocument() = default;

    // Splits Windows-1252 bytes into lines (CR LF, LF or a lone CR at the end of a line).
    static IniDocument fromBytes(QByteArrayView bytes);
    // The lines joined with CR LF, Windows-1252 encoded; every line ends with CR LF.
    QByteArray toBytes() const;

    // The value of key in section, trimmed and without one pair of enclosing
    // quotes; nothing when the section or the key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;
    // The key names of section in file order; empty when the section is missing.
    QStringList keys(QStringView section) const;
    bool hasSection(QStringView section) const;

    // Stores value so that value() gives it back exactly (enclosing blanks and
    // quotes are protected by a pair of double quotes). Keeps the key's existing
    // spelling; appends the key to the section, or the section to the file.
    // The value must not hold a line break (see valueIsStorable).
    void setValue(QStringView section, QStringView key, const QString &value);
    // Removes every entry of key in section. Returns true when one was there.
    bool removeKey(QStringView section, QStringView key);
    // Removes the section with all its lines. Returns true when it was there.
    bool removeSection(QStringView section);

    // The longest value a read gives back (as the Windows INI functions'
    // buffer of 4096 bytes with its closing zero).
    static constexpr qsizetype maxValueLength = 4095;
    // True when value can stand in one INI line (no CR, no LF) and is read
    // back whole (at most maxValueLength characters).
    static bool valueIsStorable(QStringView value);
    // True when name, as a section name or an entry name, reads back as
    // itself: not empty, no CR or LF, no "=" or "]", no blank or tab at
    // either end, and not starting with "[" or ";" (a section line or a
    // comment to the reader).
    static bool nameIsStorable(QStringView name);
    // The text written after "=" for value: value itself, or value in double
    // quotes when reading would otherwise strip something from it.
    static QString encodeValue(const QString &value);
    // The value that a reader takes from the raw text after "=".
    static QString decodeValue(QStringView raw);

    const QStringList &lines() const { return mLines; }

private:
    enum class LineKind { Other, Section, Entry };
    struct ParsedLine {
        LineKind kind = LineKind::Other;
        QStringView name;   // section or key name, trimmed
        QStringView raw;    // raw value text after "=" (entries only)
    };
    static ParsedLine parse(const QString &line);

    QStringList mLines;
};
