/* A stand-in for the identity-card reader library: a reader on one port that reads one fixed
 * card. TERMB_STUB_PORT picks the port (default 1001), TERMB_STUB_READ the read result. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int open_port = 0;

static int env_int(const char *name, int fallback)
{
    const char *v = getenv(name);
    return v && *v ? atoi(v) : fallback;
}

int InitComm(int port)
{
    if (port != env_int("TERMB_STUB_PORT", 1001))
        return 0;
    open_port = port;
    return 1;
}

int Authenticate(void) { return open_port ? 1 : 0; }

/* UTF-16LE of the card's fields, at their fixed positions. */
static const unsigned short card[] = {
    0x5F20, 0x4E09, ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', /* name */
    '1', '0', '1', '1', '9', '8', '0', '0', '1', '0', '2',                          /* sex, nation, birth */
    'N', 'o', '.', '1', ' ', 'R', 'o', 'a', 'd', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',      /* address */
    '1', '1', '0', '1', '0', '5', '1', '9', '8', '0', '0', '1', '0', '2', '1', '2', '3', 'X', /* number */
    'P', 'o', 'l', 'i', 'c', 'e', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',      /* authority */
    '2', '0', '2', '0', '0', '1', '0', '1', '2', '0', '4', '0', '0', '1', '0', '1', /* validity */
};

static int write_file(const char *folder, const char *name, const void *data, size_t size)
{
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder, name);
    FILE *f = fopen(path, "wb");
    if (!f)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    return 1;
}

int Read_Content_Path(char *folder, int flag)
{
    (void)flag;
    const int result = env_int("TERMB_STUB_READ", 1);
    if (result != 1)
        return result;
    unsigned char bytes[sizeof card];
    for (size_t i = 0; i < sizeof card / 2; ++i) {
        bytes[2 * i] = (unsigned char)(card[i] & 0xFF);
        bytes[2 * i + 1] = (unsigned char)(card[i] >> 8);
    }
    static const char bmp[] = "BM stand-in photo";
    if (!write_file(folder, "wz.txt", bytes, sizeof bytes) || !write_file(folder, "zp.bmp", bmp, sizeof bmp))
        return -1;
    return 1;
}

int CloseComm(void)
{
    open_port = 0;
    return 1;
}
