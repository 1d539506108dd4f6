#include "data/documentlist.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentFileName, AcceptsOnlyBareDocumentNames)
{
    struct Case {
        const char *name;
        bool valid;
    } cases[] = {
        {"Einladung.docx", true},   {"Brief.DOC", true},         {"Vorlage.dotx", true},
        {" Elternbrief.doc ", true}, {"Brief.v2.docm", true},     {"", false},
        {"   ", false},             {"Brief.pdf", false},        {"Brief", false},
        {".docx", false},           {"../Brief.docx", false},    {"..\\Brief.docx", false},
        {"Texte/Brief.docx", false}, {"C:Brief.docx", false},     {"\\\\server\\a.doc", false},
        {"a..docx", false},         {"Brief\t.docx", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(data::isDocumentFileName(QString::fromLatin1(c.name)), c.valid) << c.name;
}

} // namespace
