// qvxlsread: reads the cells of one worksheet of an .xls workbook with FreeXL
// and writes them to standard output. It runs as a short-lived child of the
// program (see xlschild.h there), under resource limits, because FreeXL
// reads out of bounds on damaged files: a crash here costs a refused file,
// never the program that holds the shared tables open.
//
// qvxlsread FILE SHEET-INDEX [SHEET-NAME]
//   SHEET-NAME (UTF-8) picks the worksheet when a sheet has that name, else
//   SHEET-INDEX when it is a valid index, else the first sheet is read.
//
// Output: "QVXLS1\n", then one record per non-empty cell
//   'C', row (4 bytes), column (2 bytes), kind (1 byte), length (4 bytes,
//   all little-endian), length bytes of text;
// and 'E' at the end. Kinds: 1 integer, 2 number ("%.17g"), 3 text (UTF-8),
// 4 date or date and time (ISO), 5 time.
// Exit codes: 0 read, 10 not a workbook, 11 encrypted, 12 no worksheet,
// 2 wrong arguments; anything else (a signal, a sanitizer) is a failure too.
#include <freexl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum Exit { Read = 0, Usage = 2, NotWorkbook = 10, Encrypted = 11, NoSheet = 12 };

void put32(std::string &out, unsigned int v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

bool flush(std::string &out)
{
    const bool ok = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
    out.clear();
    return ok;
}

struct Workbook {
    const void *handle = nullptr;
    ~Workbook()
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return Usage;
    const int wanted = std::atoi(argv[2]);
    const char *wantedName = argc > 3 ? argv[3] : "";

    Workbook book;
    if (freexl_open(argv[1], &book.handle) != FREEXL_OK || !book.handle)
        return NotWorkbook;
    unsigned int info = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return Encrypted;
    unsigned int sheets = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return NoSheet;

    unsigned short sheet = 0;
    bool named = false;
    for (unsigned int i = 0; *wantedName && i < sheets && i <= 0xFFFF && !named; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(book.handle, (unsigned short)i, &name) == FREEXL_OK && name
            && std::strcmp(name, wantedName) == 0) {
            sheet = (unsigned short)i;
            named = true;
        }
    }
    if (!named && wanted >= 0 && unsigned(wanted) < sheets)
        sheet = (unsigned short)wanted;

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(book.handle, sheet) != FREEXL_OK
        || freexl_worksheet_dimensions(book.handle, &rows, &columns) != FREEXL_OK)
        return NotWorkbook;

    std::string out = "QVXLS1\n";
    char number[64];
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(book.handle, r, c, &cell) != FREEXL_OK)
                continue;
            char kind = 0;
            const char *text = nullptr;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                std::snprintf(number, sizeof number, "%d", cell.value.int_value);
                kind = 1, text = number;
                break;
            case FREEXL_CELL_DOUBLE:
                std::snprintf(number, sizeof number, "%.17g", cell.value.double_value);
                kind = 2, text = number;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                kind = 3, text = cell.value.text_value;
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                kind = 4, text = cell.value.text_value;
                break;
            case FREEXL_CELL_TIME:
                kind = 5, text = cell.value.text_value;
                break;
            default:
                break;
            }
            if (!kind || !text || !*text)
                continue;
            const size_t length = std::strlen(text);
            out += 'C';
            put32(out, r);
            out += char(c & 0xFF);
            out += char(c >> 8);
            out += kind;
            put32(out, unsigned(length));
            out.append(text, length);
            if (out.size() > (1u << 16) && !flush(out))
                return NotWorkbook;
        }
    }
    out += 'E';
    if (!flush(out) || std::fflush(stdout) != 0)
        return NotWorkbook;
    return Read;
}
