/* Reads one .xls workbook for the import window, in a process of its own: a damaged file that
 * makes the reader crash or hang ends this process, never the program.
 *
 *     VelmoraXlsRead <path> names             sheet names in order, one "S\t<name>" line each
 *     VelmoraXlsRead <path> sheet <n> <most>  the cells of sheet n holding a value, one
 *                                             "C\t<row>\t<col>\t<text>" line each; more than
 *                                             <most> of them (or a sheet that spans more) is refused
 *
 * The first line is "OK", or "ERR\t<reason>" (open, password, sheet, limit) and nothing else. The
 * reader lays out every sheet's grid as it opens the file; a workbook whose grids would take more
 * than this process may hold (a few hundred megabytes) is refused as over the limit.
 * Texts are UTF-8 with "\\", tab, CR, LF and NUL escaped as \\, \t, \r, \n and \0, and half of a
 * surrogate pair standing alone written as the replacement character. Whole numbers are written
 * without a fraction or exponent; dates and times as yyyy-MM-dd, yyyy-MM-dd HH:mm:ss and HH:mm:ss. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <freexl.h>
#include <iconv.h>
#include <math.h>
#include <sys/resource.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

/* A byte UTF-8 never holds: it stands for a NUL in a text the reader gives. */
#define NUL_MARK ((char)0xFF)

/* The converters the reader opens from UTF-16LE, the encoding of the texts of a workbook. A text
 * may hold half of a surrogate pair standing alone, which the C library refuses, and the reader
 * then refuses the whole workbook. */
#define MOST_CONVERTERS 16
static iconv_t from_utf16[MOST_CONVERTERS];

iconv_t iconv_open(const char *to, const char *from)
{
    static iconv_t (*open_converter)(const char *, const char *);
    if (!open_converter)
        *(void **)&open_converter = dlsym(RTLD_NEXT, "iconv_open");
    const iconv_t converter = open_converter(to, from);
    if (converter != (iconv_t)-1 && strcasecmp(from, "UTF-16LE") == 0)
        for (int i = 0; i < MOST_CONVERTERS; ++i)
            if (!from_utf16[i]) {
                from_utf16[i] = converter;
                break;
            }
    return converter;
}

int iconv_close(iconv_t converter)
{
    static int (*close_converter)(iconv_t);
    if (!close_converter)
        *(void **)&close_converter = dlsym(RTLD_NEXT, "iconv_close");
    for (int i = 0; i < MOST_CONVERTERS; ++i)
        if (from_utf16[i] == converter)
            from_utf16[i] = NULL;
    return close_converter(converter);
}

static int is_from_utf16(iconv_t converter)
{
    for (int i = 0; i < MOST_CONVERTERS; ++i)
        if (from_utf16[i] == converter)
            return 1;
    return 0;
}

/* Whether the conversion from UTF-16 stopped at half of a surrogate pair standing alone: one that
 * the C library calls no character, or a first half that ends the text (the reader converts each
 * text whole, so nothing follows it). */
static int at_lone_surrogate(iconv_t converter, int error, const char *in, size_t inLeft)
{
    if (!in || inLeft < 2 || !is_from_utf16(converter))
        return 0;
    const unsigned unit = (unsigned char)in[0] | (unsigned)(unsigned char)in[1] << 8;
    if (unit < 0xD800 || unit > 0xDFFF)
        return 0;
    return error == EILSEQ || (error == EINVAL && inLeft == 2 && unit < 0xDC00);
}

/* The reader hands its texts over as C strings, which end at a NUL: a cell holding one would be
 * cut there without a word. Every conversion the reader makes is watched here, ahead of the C
 * library's, and each NUL it writes into a text is marked, to be written out as "\0". A NUL
 * that ends what was converted cuts nothing, and ends the names the reader looks streams up by.
 * Half of a surrogate pair standing alone is written as the replacement character, as the
 * program reads it in the newer format, and the conversion goes on after it. */
size_t iconv(iconv_t converter, char **in, size_t *inLeft, char **out, size_t *outLeft)
{
    static size_t (*convert)(iconv_t, char **, size_t *, char **, size_t *);
    if (!convert)
        *(void **)&convert = dlsym(RTLD_NEXT, "iconv");
    char *const from = out ? *out : NULL;
    size_t replaced = 0;
    size_t done;
    for (;;) {
        done = convert(converter, in, inLeft, out, outLeft);
        if (done != (size_t)-1 || !from || !in || !*in || !at_lone_surrogate(converter, errno, *in, *inLeft))
            break;
        if (*outLeft < 3) {
            errno = E2BIG;
            break;
        }
        memcpy(*out, "\xEF\xBF\xBD", 3);
        *out += 3;
        *outLeft -= 3;
        *in += 2;
        *inLeft -= 2;
        ++replaced;
    }
    const int error = errno;
    if (from)
        for (char *p = from; p + 1 < *out; ++p)
            if (*p == '\0')
                *p = NUL_MARK;
    errno = error;
    return done == (size_t)-1 ? done : done + replaced;
}

static void put_escaped(const char *text)
{
    for (const char *p = text; *p; ++p) {
        switch (*p) {
        case NUL_MARK: fputs("\\0", stdout); break;
        case '\\': fputs("\\\\", stdout); break;
        case '\t': fputs("\\t", stdout); break;
        case '\r': fputs("\\r", stdout); break;
        case '\n': fputs("\\n", stdout); break;
        default: putchar(*p);
        }
    }
}

static int fail(const void *handle, const char *reason)
{
    if (handle)
        freexl_close(handle);
    printf("ERR\t%s\n", reason);
    return 1;
}

static void number_text(double value, char *out, size_t size)
{
    if (value == floor(value) && fabs(value) < 1e15)
        snprintf(out, size, "%.0f", value);
    else
        snprintf(out, size, "%.15g", value);
}

int main(int argc, char **argv)
{
    if (argc < 3)
        return fail(NULL, "usage");
    const struct rlimit memory = {384UL << 20, 384UL << 20};
    setrlimit(RLIMIT_DATA, &memory);
    const void *handle = NULL;
    const int opened = freexl_open(argv[1], &handle);
    if (opened == FREEXL_INSUFFICIENT_MEMORY)
        return fail(handle, "limit");
    if (opened != FREEXL_OK)
        return fail(handle, "open");
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info != FREEXL_BIFF_PLAIN)
        return fail(handle, "password");
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        return fail(handle, "open");
    if (strcmp(argv[2], "names") == 0) {
        fputs("OK\n", stdout);
        for (unsigned int i = 0; i < sheets; ++i) {
            const char *name = NULL;
            if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) != FREEXL_OK || !name)
                name = "";
            fputs("S\t", stdout);
            put_escaped(name);
            putchar('\n');
        }
        freexl_close(handle);
        return 0;
    }
    if (strcmp(argv[2], "sheet") != 0 || argc < 5)
        return fail(handle, "usage");
    const unsigned long index = strtoul(argv[3], NULL, 10);
    const unsigned long long mostCells = strtoull(argv[4], NULL, 10);
    if (index >= sheets || freexl_select_active_worksheet(handle, (unsigned short)index) != FREEXL_OK)
        return fail(handle, "sheet");
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        return fail(handle, "sheet");
    if ((unsigned long long)rows * cols > mostCells)
        return fail(handle, "limit");
    fputs("OK\n", stdout);
    unsigned long long count = 0;
    char text[64];
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                continue;
            const char *value = NULL;
            switch (cell.type) {
            case FREEXL_CELL_INT:
                snprintf(text, sizeof text, "%d", cell.value.int_value);
                value = text;
                break;
            case FREEXL_CELL_DOUBLE:
                number_text(cell.value.double_value, text, sizeof text);
                value = text;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                value = cell.value.text_value;
                break;
            default:
                break;
            }
            if (!value || !*value)
                continue;
            if (++count > mostCells) {
                /* The lines written so far are dropped by the reader: the last line says why. */
                fputs("ERR\tlimit\n", stdout);
                freexl_close(handle);
                return 1;
            }
            printf("C\t%u\t%u\t", r, (unsigned)c);
            put_escaped(value);
            putchar('\n');
        }
    }
    freexl_close(handle);
    return 0;
}
