/*
 * Verifies a compound index by walking every tree in it without changing anything. cdxCheck locks
 * the file, checks the tag directory as a tree, then each tag's header and tree, and last the free
 * list. One set of page offsets is passed through all these steps, so a page claimed twice is
 * noticed across trees; the free list has to come last because it is compared with the completed
 * set. A tree whose key type is unknown is walked once per candidate type.
 */
#include "cdxcheck.h"

#include <QSet>

#include <unordered_set>
#include <vector>

namespace dbf {

namespace {

// Bounds the recursion of visit on a damaged file. The root has depth 0, so depths 0 to 31 are
// accepted.
constexpr int kMaxDepth = 32;

// Both values end a chain. Offset 0 holds the directory's header, so it can be neither a neighbour
// nor a free page.
bool noPage(std::uint32_t page) { return page == kCdxNoPage || page == 0; }

// The state of one walk over one tree. It is not reset, so each attempt needs a new object;
// checkTree fills the members by position, which ties their order to that initializer.
struct TreeCheck {
    CdxFile &file;
    std::uint32_t headerOffset;
    int keyLength;
    CdxKeyType type;
    bool unique;
    QString label;                          // "Tag NAME" or "Tag-Verzeichnis"
    std::unordered_set<std::uint32_t> &used; // pages of every tree checked so far

    struct LevelPage {
        std::uint32_t page, left, right;
    };
    // Indexed by depth, each level in the order visited. The walk goes depth first from left to
    // right, so this is also the expected order of the sibling chain.
    std::vector<std::vector<LevelPage>> levels;
    int leafDepth = -1;
    // The last leaf entry seen, valid only once havePrevious is set. It is kept from leaf to leaf,
    // so the order is also checked across page borders.
    bool havePrevious = false;
    QByteArray previousKey;
    std::uint32_t previousRecno = 0;

    CdxError fail(const QString &detail) const
    {
        return file.corrupt(QStringLiteral("%1: %2").arg(label, detail));
    }

    // Checks the subtree at page; on success *lastKey/*lastRecno hold its
    // largest entry.
    CdxStatus visit(std::uint32_t page, int depth, bool isRoot, QByteArray *lastKey, std::uint32_t *lastRecno)
    {
        if (depth >= kMaxDepth)
            return fail(QStringLiteral("der Baum ist zu tief"));
        // The page is claimed before it is read, so a link back to an ancestor stops here instead
        // of recursing.
        if (!used.insert(page).second)
            return fail(QStringLiteral("Seite %1 wird mehrfach verwendet").arg(page));
        unsigned char bytes[kCdxPageSize];
        if (auto st = file.readPage(page, bytes); st.failed())
            return st;
        CdxNode node;
        const QString problem = cdxDecodeNode(bytes, keyLength, type, node);
        if (!problem.isEmpty())
            return fail(QStringLiteral("Seite %1: %2").arg(page).arg(problem));
        // The root mark must be on the page the header names and on no page below it.
        if (node.isRoot() != isRoot)
            return fail(QStringLiteral("Seite %1 hat eine falsche Wurzelkennung").arg(page));
        if (int(levels.size()) <= depth)
            levels.resize(depth + 1);
        levels[depth].push_back({page, node.left, node.right});
        if (node.isLeaf()) {
            if (leafDepth < 0)
                leafDepth = depth;
            else if (leafDepth != depth)
                return fail(QStringLiteral("Blätter in verschiedener Tiefe"));
            // Only a root may be an empty leaf: that is a tag without entries.
            if (node.size() == 0 && !isRoot)
                return fail(QStringLiteral("Seite %1 ist ein leeres Blatt").arg(page));
            for (int i = 0; i < node.size(); ++i) {
                const QByteArrayView key = node.key(i);
                if (havePrevious) {
                    const int c = cdxCompareKeys(type, previousKey, key);
                    // Equal keys are allowed only in a tag that is not unique, and then the record
                    // numbers must rise: the same key for records 5 and 7 passes, for 7 and 5 or
                    // twice for 5 it fails.
                    if (c > 0 || (c == 0 && (unique || previousRecno >= node.recnos[i])))
                        return fail(QStringLiteral("Schlüssel auf Seite %1 nicht in Reihenfolge").arg(page));
                }
                havePrevious = true;
                previousKey = key.toByteArray();
                previousRecno = node.recnos[i];
            }
            // An empty root leaves the outputs untouched; run ignores them.
            if (node.size() > 0) {
                *lastKey = node.key(node.size() - 1).toByteArray();
                *lastRecno = node.recnos.back();
            }
            return {};
        }
        if (node.size() == 0)
            return fail(QStringLiteral("Seite %1 ist ein leerer innerer Knoten").arg(page));
        for (int i = 0; i < node.size(); ++i) {
            QByteArray childKey;
            std::uint32_t childRecno = 0;
            if (auto st = visit(node.children[i], depth + 1, false, &childKey, &childRecno); st.failed())
                return st;
            // Key and record number must both equal the child's largest entry. If the child ends
            // with record 12, an entry with the same key but record 11 is an error.
            if (childKey != node.key(i) || childRecno != node.recnos[i])
                return fail(QStringLiteral("Eintrag %1 auf Seite %2 passt nicht zu seiner Unterseite")
                                .arg(i)
                                .arg(page));
        }
        *lastKey = node.key(node.size() - 1).toByteArray();
        *lastRecno = node.recnos.back();
        return {};
    }

    CdxStatus run()
    {
        auto header = file.readTagHeader(headerOffset);
        if (!header)
            return header.error();
        // The length was passed in by the caller and every page is decoded with it, so a header
        // that disagrees is refused before the walk.
        if (header->keyLength != keyLength)
            return fail(QStringLiteral("Schlüssellänge passt nicht"));
        QByteArray lastKey;
        std::uint32_t lastRecno = 0;
        if (auto st = visit(header->root, 0, true, &lastKey, &lastRecno); st.failed())
            return st;
        // For pages A, B, C on one level, B must name A on its left and C on its right, while A
        // has no left and C no right neighbour.
        for (const auto &level : levels) {
            for (size_t i = 0; i < level.size(); ++i) {
                const bool leftOk = i == 0 ? noPage(level[i].left) : level[i].left == level[i - 1].page;
                const bool rightOk = i + 1 == level.size() ? noPage(level[i].right)
                                                           : level[i].right == level[i + 1].page;
                if (!leftOk || !rightOk)
                    return fail(QStringLiteral("Nachbarverweise der Seite %1 stimmen nicht").arg(level[i].page));
            }
        }
        return {};
    }
};

// Checks one tree as each candidate key type until one passes.
CdxStatus checkTree(CdxFile &file, std::uint32_t headerOffset, int keyLength, bool unique,
                    const QString &label, std::optional<CdxKeyType> knownType,
                    std::unordered_set<std::uint32_t> &used)
{
    std::vector<CdxKeyType> candidates;
    if (knownType)
        candidates.push_back(*knownType);
    else
        candidates = {CdxKeyType::Character, CdxKeyType::Numeric};
    std::optional<CdxStatus> firstFailure;
    for (CdxKeyType type : candidates) {
        // Each attempt works on a copy. A failed walk has already claimed pages, and the next type
        // would otherwise report them as used twice; only a passing walk hands its set back.
        std::unordered_set<std::uint32_t> attempt = used;
        TreeCheck check{file, headerOffset, keyLength, type, unique, label, attempt, {}, -1, false, {}, 0};
        CdxStatus st = check.run();
        if (st.ok()) {
            used = std::move(attempt);
            return {};
        }
        // Another key type can only help against apparent corruption; a read error is returned at
        // once.
        if (st.error().kind != CdxError::Kind::Corrupt)
            return st;
        if (!firstFailure)
            firstFailure = st;
    }
    // There is at least one candidate, so a failure is set here. With an unknown type it is the
    // one found for character keys.
    return *firstFailure;
}

} // namespace

CdxStatus cdxCheck(CdxFile &file, const CdxKeyTypeOf &keyTypeOf)
{
    // The guard lives until the function returns, so the whole check runs under one lock.
    auto guard = file.lock(false);
    if (!guard)
        return guard.error();
    // A header takes two pages. Those of the directory are entered here, those of each tag in the
    // loop below before its tree is walked.
    std::unordered_set<std::uint32_t> used{0, kCdxPageSize};
    auto directory = file.readTagHeader(0);
    if (!directory)
        return directory.error();
    if (auto st = checkTree(file, 0, directory->keyLength, false, QStringLiteral("Tag-Verzeichnis"),
                            CdxKeyType::Character, used);
        st.failed())
        return st;
    auto tags = file.tags();
    if (!tags)
        return tags.error();
    QSet<QString> names;
    for (const CdxTagInfo &info : *tags) {
        const QString label = QStringLiteral("Tag %1").arg(info.name);
        if (names.contains(info.name))
            return file.corrupt(QStringLiteral("%1 steht zweimal im Verzeichnis").arg(label));
        names.insert(info.name);
        for (std::uint32_t page : {info.headerOffset, info.headerOffset + std::uint32_t(kCdxPageSize)}) {
            if (!used.insert(page).second)
                return file.corrupt(QStringLiteral("%1: Kopf überschneidet andere Seiten").arg(label));
        }
        // Without a callback, or when it returns nothing, checkTree tries both types.
        const std::optional<CdxKeyType> type = keyTypeOf ? keyTypeOf(info) : std::nullopt;
        if (auto st = checkTree(file, info.headerOffset, info.keyLength, info.unique, label, type, used); st.failed())
            return st;
    }

    // Free list: inside the file, no loops, nothing in use.
    std::uint32_t page = file.freeListHead();
    std::unordered_set<std::uint32_t> freePages;
    while (!noPage(page)) {
        // The sum is formed in 64 bits; in 32 bits an offset close to 4 GiB would wrap round to a
        // small number and pass.
        if (page % kCdxPageSize != 0 || std::uint64_t(page) + kCdxPageSize > file.fileSize())
            return file.corrupt(QStringLiteral("Liste freier Seiten verweist außerhalb der Datei"));
        if (used.count(page))
            return file.corrupt(QStringLiteral("freie Seite %1 ist in Gebrauch").arg(page));
        if (!freePages.insert(page).second)
            return file.corrupt(QStringLiteral("Liste freier Seiten enthält eine Schleife"));
        unsigned char bytes[kCdxPageSize];
        if (auto st = file.readPage(page, bytes); st.failed())
            return st;
        // The first four bytes of a free page hold the next offset, lowest byte first: 00 06 00 00
        // gives 1536.
        page = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
             | std::uint32_t(bytes[3]) << 24;
    }
    return {};
}

CdxStatus cdxCheckFile(const QString &path, const CdxKeyTypeOf &keyTypeOf)
{
    auto file = CdxFile::open(path, true);
    if (!file)
        return file.error();
    return cdxCheck(**file, keyTypeOf);
}

} // namespace dbf
