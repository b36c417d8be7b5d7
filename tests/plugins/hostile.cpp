// Test plug-in that breaks the plug-in contract in the way its picture file names.
//
// A picture file "HOSTILE WHERE HOW" is accepted; WHERE is "ask" (IsSupported misbehaves) or
// "decode" (GetPicture misbehaves). HOW: crash, abort, exit, hang, fclose (closes the file it was
// handed), stdout (writes to standard output), huge (a header of 8192 x 8192 x 32 with a 16-byte
// block), rle (biSizeImage past the block), palette (8 bits with 2 palette entries), tinyinfo (a
// 4-byte info block), ok (a good 2 x 2 picture), spawn (starts a child and, in a session of its
// own, a grandchild, both living on with every descriptor, and answers well), spawnhang and
// spawncrash (start them, then hang or crash). The processes it starts write their ids, one a
// line, to the picture's path with ".pids" appended.
#include "vunt/picture_plugin.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

struct Order {
    char where[16] = {};
    char how[16] = {};
};

bool ReadOrder(FILE* file, Order& order) {
    char magic[16] = {};
    return file != nullptr &&
           std::fscanf(file, "%15s %15s %15s", magic, order.where, order.how) == 3 &&
           std::strcmp(magic, "HOSTILE") == 0;
}

bool Is(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

void NoteProcess(const char* picture) {
    const std::string path = std::string(picture) + ".pids";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const std::string line = std::to_string(getpid()) + "\n";
    if (fd >= 0 && write(fd, line.data(), line.size()) < 0) std::_Exit(1);
    if (fd >= 0) close(fd);
}

int NotedProcesses(const char* picture) {
    FILE* file = std::fopen((std::string(picture) + ".pids").c_str(), "r");
    int lines = 0;
    for (int c; file != nullptr && (c = std::fgetc(file)) != EOF;) lines += c == '\n';
    if (file != nullptr) std::fclose(file);
    return lines;
}

// A child that lives on, and a grandchild in a new session (a daemon) whose parent is gone;
// returns once both are running.
void Spawn(const char* picture) {
    if (fork() != 0) {
        for (int wait = 0; wait < 3000 && NotedProcesses(picture) < 2; ++wait) usleep(1000);
        return;
    }
    NoteProcess(picture);
    if (fork() == 0) {
        setsid();
        if (fork() == 0) {
            NoteProcess(picture);
            for (;;) pause();
        }
        std::_Exit(0);
    }
    for (;;) pause();
}

// The misbehaviours that do not return.
void Misbehave(const Order& order, const char* picture) {
    if (std::strncmp(order.how, "spawn", 5) == 0) Spawn(picture);
    if (Is(order.how, "spawnhang")) {
        for (;;) pause();
    }
    if (Is(order.how, "spawncrash")) std::raise(SIGSEGV);
    if (Is(order.how, "crash")) std::raise(SIGSEGV);
    if (Is(order.how, "abort")) std::abort();
    if (Is(order.how, "exit")) std::exit(0);
    if (Is(order.how, "hang")) {
        for (;;) pause();
    }
    if (Is(order.how, "stdout")) {
        std::printf("frame=999 garbage\n");
        std::fflush(stdout);
    }
}

void* Block(const void* bytes, std::size_t size) {
    void* p = std::malloc(size);
    std::memcpy(p, bytes, size);
    return p;
}

int Decode(const Order& order, void** info, void** bits) {
    struct {
        VuntBitmapInfoHeader header = {40, 2, 2, 1, 24, VUNT_BI_RGB, 0, 0, 0, 0, 0};
        std::uint8_t palette[8] = {0, 0, 255, 0, 255, 0, 0, 0};
    } head;
    std::uint8_t rows[16];
    std::memset(rows, 0x80, sizeof rows);
    std::size_t infoSize = sizeof head.header;
    if (Is(order.how, "huge")) head.header = {40, 8192, 8192, 1, 32, VUNT_BI_RGB, 0, 0, 0, 0, 0};
    if (Is(order.how, "rle")) head.header = {40, 2, 2, 1, 8, VUNT_BI_RLE8, 4096, 0, 0, 2, 0};
    if (Is(order.how, "palette")) {
        head.header = {40, 2, 2, 1, 8, VUNT_BI_RGB, 0, 0, 0, 0, 0};
        infoSize = sizeof head;
    }
    if (Is(order.how, "tinyinfo")) infoSize = 4;
    *info = Block(&head, infoSize);
    *bits = Block(rows, sizeof rows);
    return VUNT_PICTURE_OK;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int IsSupported(const char* fileName, FILE* file) {
    Order order;
    if (!ReadOrder(file, order)) return 0;
    if (Is(order.where, "ask")) {
        Misbehave(order, fileName);
        if (Is(order.how, "fclose")) std::fclose(file);
    }
    return 1;
}

__attribute__((visibility("default"))) int GetPicture(const char* fileName, intptr_t offset,
                                                      unsigned int flag, void** info, void** bits,
                                                      VuntProgressFunction progress,
                                                      intptr_t userData) {
    (void)offset, (void)flag, (void)progress, (void)userData;
    FILE* file = std::fopen(fileName, "rb");
    Order order;
    const bool ok = ReadOrder(file, order);
    if (file != nullptr) std::fclose(file);
    if (!ok) return VUNT_PICTURE_UNKNOWN_FORMAT;
    if (Is(order.where, "decode")) Misbehave(order, fileName);
    return Decode(order, info, bits);
}

} // extern "C"
