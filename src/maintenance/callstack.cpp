/*
 * Turns program counters into the readable lines of a call-stack list. The counters come either
 * from walking the live stack or from the record made at the last throw; both have the same form,
 * so describe() treats them alike. It resolves them through libbacktrace into levels, cuts off
 * what does not belong to the failing command and formats the rest. The debug information is one
 * state shared by the whole process, and whatever cannot be resolved becomes an empty level, not
 * an error.
 */
#include "callstack.h"

#include "throworigin.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <unwind.h>

#include <cstdlib>
#include <memory>

namespace callstack {

namespace {

// libbacktrace has no call to free a state, so it is created once and kept. The argument 1 tells
// the library that several threads may use it.
backtrace_state *debugInfo()
{
    // Reads the program's own file lazily; the state lives for the process.
    static backtrace_state *state = backtrace_create_state(nullptr, 1, nullptr, nullptr);
    return state;
}

_Unwind_Reason_Code collect(struct _Unwind_Context *context, void *data)
{
    auto *frames = static_cast<Frames *>(data);
    int beforeInstruction = 0;
    std::uintptr_t pc = _Unwind_GetIPInfo(context, &beforeInstruction);
    if (pc == 0)
        return _URC_END_OF_STACK;
    // A return address points behind the call and may already belong to the next statement. One
    // byte less lies inside the call, so the lookup finds the calling line. Where the flag is set,
    // as in a signal frame, the counter is exact and stays.
    if (!beforeInstruction)
        --pc;
    frames->push_back(pc);
    // Ends the walk after the 256th frame, so that a runaway recursion cannot fill the list
    // without limit.
    return frames->size() < 256 ? _URC_NO_REASON : _URC_END_OF_STACK;
}

QString demangle(const char *name)
{
    if (!name)
        return QString();
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter. A name it
    // rejects, such as that of a plain C function, is used as it stands.
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                       &std::free);
    return QString::fromUtf8(status == 0 && plain ? plain.get() : name);
}

// Called by backtrace_pcinfo for each level at one counter, so inlined routines add several
// levels. Returning 0 lets it go on; another value would stop it.
int onLevel(void *data, std::uintptr_t, const char *file, int line, const char *function)
{
    auto *levels = static_cast<std::vector<Level> *>(data);
    Level level;
    level.routine = routineName(demangle(function));
    level.file = file ? QString::fromUtf8(file) : QString();
    // A line without a function name counts as no line, so describe() never prints a level with a
    // number but no routine.
    level.line = function ? line : 0;
    levels->push_back(level);
    return 0;
}

void onError(void *, const char *, int)
{
    // Missing debug information leaves the level without a name and line.
}

bool isErrorMachinery(const Level &level)
{
    static const char *const files[] = {"maintenance/callstack.cpp", "maintenance/throworigin.cpp",
                                        "maintenance/errorhandler.cpp"};
    for (const char *file : files) {
        if (level.file.endsWith(QLatin1String(file)))
            return true;
    }
    return false;
}

// Index of the bracket that opens the group closed at text[close], or -1.
qsizetype openingBracket(const QString &text, qsizetype close, QChar open, QChar shut)
{
    // Walks backwards, counting nested groups: in "f(int (*)(int))" the depth rises to 2 twice and
    // reaches 0 at index 1, the bracket after f.
    int depth = 0;
    for (qsizetype i = close; i >= 0; --i) {
        if (text[i] == shut)
            ++depth;
        else if (text[i] == open && --depth == 0)
            return i;
    }
    return -1;
}

} // namespace

Frames capture()
{
    Frames frames;
    _Unwind_Backtrace(collect, &frames);
    if (!frames.empty())
        frames.erase(frames.begin());  // capture() itself
    return frames;
}

Frames lastThrowOrigin()
{
    Frames frames(throworigin::capacity());
    frames.resize(throworigin::recorded(frames.data(), throworigin::capacity()));
    return frames;
}

std::vector<Level> resolve(const Frames &frames)
{
    std::vector<Level> levels;
    backtrace_state *state = debugInfo();
    for (std::uintptr_t pc : frames) {
        // A counter that adds no level gets an empty one. Without it describe() would join
        // routines across the gap as if one had called the other.
        const size_t before = levels.size();
        if (state)
            backtrace_pcinfo(state, pc, onLevel, onError, &levels);
        if (levels.size() == before)
            levels.push_back(Level{});
    }
    return levels;
}

QStringList describe(const Frames &frames)
{
    const std::vector<Level> levels = resolve(frames);
    size_t i = 0;
    while (i < levels.size() && (isErrorMachinery(levels[i]) || levels[i].line == 0))
        ++i;
    QStringList list;
    for (; i < levels.size() && levels[i].line != 0; ++i)
        list.append(formatLevel(levels[i].routine, levels[i].line));
    return list;
}

QString formatLevel(const QString &routine, int line)
{
    return routine + QStringLiteral(" (Zeile: ") + QString::number(line) + QLatin1Char(')');
}

QString routineName(const QString &demangled)
{
    QString name = demangled.trimmed();
    // Qualifiers after the parameter list.
    static const QString suffixes[] = {QStringLiteral(" const"), QStringLiteral(" volatile"),
                                       QStringLiteral(" &&"), QStringLiteral(" &"), QStringLiteral(" noexcept")};
    // Repeats until a pass removes nothing, because qualifiers can be stacked: "f() const &" loses
    // " &" in the first pass and " const" in the second.
    for (bool changed = true; changed;) {
        changed = false;
        for (const QString &suffix : suffixes) {
            if (name.endsWith(suffix)) {
                name.chop(suffix.size());
                changed = true;
            }
        }
    }
    // The parameter list.
    if (name.endsWith(QLatin1Char(')'))) {
        const qsizetype open = openingBracket(name, name.size() - 1, QLatin1Char('('), QLatin1Char(')'));
        // Position 0 means that the brackets are the whole name, and -1 that they do not match;
        // cutting there would lose the name, so it stays.
        if (open > 0)
            name.truncate(open);
    }
    // A return type in front of the name (function templates): the last
    // blank outside brackets separates it.
    int angle = 0, round = 0;
    // "void f<int, 3>" gives "f<int, 3>": the blank after the comma is met at angle depth 1 and
    // ignored, the one before f at depth 0.
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const QChar c = name[i];
        if (c == QLatin1Char('>')) ++angle;
        else if (c == QLatin1Char('<')) --angle;
        else if (c == QLatin1Char(')') || c == QLatin1Char('}')) ++round;
        else if (c == QLatin1Char('(') || c == QLatin1Char('{')) --round;
        else if (c == QLatin1Char(' ') && angle == 0 && round == 0) {
            // In "A::operator bool" the blank is part of the name, so the search goes on to the
            // left.
            if (!name.mid(0, i).endsWith(QLatin1String("operator")))
                return name.mid(i + 1);
        }
    }
    return name;
}

} // namespace callstack
