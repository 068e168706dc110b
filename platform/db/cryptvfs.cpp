#include "platform/db/cryptvfs.h"

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace db::cryptvfs {

namespace {

using Key = std::array<unsigned char, 32>;

std::mutex g_mutex;
std::map<std::string, Key> g_keys;
sqlite3_vfs g_vfs;
sqlite3_vfs* g_base = nullptr;

struct CryptFile {
    sqlite3_file base;       // must be first
    const sqlite3_io_methods* methods;
    bool encrypted;
    Key key;
    std::uint64_t nonce;     // differs between the database and its journal
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

// XORs buf (len bytes of the file at offset) with the AES-256-CTR key stream.
bool applyStream(CryptFile* f, unsigned char* buf, int len, sqlite3_int64 offset)
{
    if (len <= 0) return true;
    const std::uint64_t firstBlock = static_cast<std::uint64_t>(offset) / 16;
    const int skip = static_cast<int>(static_cast<std::uint64_t>(offset) % 16);
    unsigned char iv[16];
    for (int i = 0; i < 8; ++i) iv[i] = static_cast<unsigned char>(f->nonce >> (56 - 8 * i));
    for (int i = 0; i < 8; ++i) iv[8 + i] = static_cast<unsigned char>(firstBlock >> (56 - 8 * i));
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return false;
    bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_ctr(), nullptr, f->key.data(), iv) == 1;
    int outl = 0;
    if (ok && skip > 0) {
        unsigned char dummy[16] = {0};
        unsigned char out[16];
        ok = EVP_EncryptUpdate(ctx, out, &outl, dummy, skip) == 1;
    }
    if (ok) ok = EVP_EncryptUpdate(ctx, buf, &outl, buf, len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

int xClose(sqlite3_file* file)
{
    auto* f = reinterpret_cast<CryptFile*>(file);
    int rc = SQLITE_OK;
    if (f->real()->pMethods) rc = f->real()->pMethods->xClose(f->real());
    f->key.fill(0);
    return rc;
}

int xRead(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off)
{
    auto* f = reinterpret_cast<CryptFile*>(file);
    int rc = f->real()->pMethods->xRead(f->real(), buf, amt, off);
    if (!f->encrypted) return rc;
    if (rc == SQLITE_OK) {
        if (!applyStream(f, static_cast<unsigned char*>(buf), amt, off)) return SQLITE_IOERR_READ;
    } else if (rc == SQLITE_IOERR_SHORT_READ) {
        // Only the bytes that exist are cipher text; the rest must stay zero.
        sqlite3_int64 size = 0;
        if (f->real()->pMethods->xFileSize(f->real(), &size) != SQLITE_OK) return SQLITE_IOERR_READ;
        const sqlite3_int64 have = size - off;
        if (have > 0) {
            const int n = static_cast<int>(have < amt ? have : amt);
            if (!applyStream(f, static_cast<unsigned char*>(buf), n, off)) return SQLITE_IOERR_READ;
        }
    }
    return rc;
}

int xWrite(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off)
{
    auto* f = reinterpret_cast<CryptFile*>(file);
    if (!f->encrypted) return f->real()->pMethods->xWrite(f->real(), buf, amt, off);
    std::vector<unsigned char> tmp(static_cast<const unsigned char*>(buf),
                                   static_cast<const unsigned char*>(buf) + amt);
    if (!applyStream(f, tmp.data(), amt, off)) return SQLITE_IOERR_WRITE;
    return f->real()->pMethods->xWrite(f->real(), tmp.data(), amt, off);
}

#define FWD(name, ...) reinterpret_cast<CryptFile*>(file)->real()->pMethods->name(reinterpret_cast<CryptFile*>(file)->real() __VA_OPT__(, ) __VA_ARGS__)

int xTruncate(sqlite3_file* file, sqlite3_int64 size) { return FWD(xTruncate, size); }
int xSync(sqlite3_file* file, int flags) { return FWD(xSync, flags); }
int xFileSize(sqlite3_file* file, sqlite3_int64* size) { return FWD(xFileSize, size); }
int xLock(sqlite3_file* file, int l) { return FWD(xLock, l); }
int xUnlock(sqlite3_file* file, int l) { return FWD(xUnlock, l); }
int xCheckReservedLock(sqlite3_file* file, int* out) { return FWD(xCheckReservedLock, out); }
int xFileControl(sqlite3_file* file, int op, void* arg) { return FWD(xFileControl, op, arg); }
int xSectorSize(sqlite3_file* file) { return FWD(xSectorSize); }
int xDeviceCharacteristics(sqlite3_file* file) { return FWD(xDeviceCharacteristics); }

// Memory mapping and WAL shared memory would bypass the cipher: not offered.
const sqlite3_io_methods kMethods = {
    1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
    xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* f = reinterpret_cast<CryptFile*>(file);
    std::memset(f, 0, sizeof(CryptFile));
    f->encrypted = false;
    if (name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL))) {
        std::string path = name;
        if (flags & SQLITE_OPEN_MAIN_JOURNAL) {
            const std::string suffix = "-journal";
            if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
                path.resize(path.size() - suffix.size());
            }
        }
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_keys.find(path);
        if (it != g_keys.end()) {
            f->encrypted = true;
            f->key = it->second;
            f->nonce = (flags & SQLITE_OPEN_MAIN_DB) ? 0x6c6564677264620aULL : 0x6c656467726a6e0aULL;
        }
    }
    int rc = g_base->xOpen(g_base, name, f->real(), flags, outFlags);
    if (rc != SQLITE_OK) {
        f->base.pMethods = nullptr;
        return rc;
    }
    f->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_base->xDelete(g_base, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_base->xAccess(g_base, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g_base->xFullPathname(g_base, name, n, out); }
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_base->xDlOpen(g_base, name); }
void xDlError(sqlite3_vfs*, int n, char* msg) { g_base->xDlError(g_base, n, msg); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_base->xDlSym(g_base, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { g_base->xDlClose(g_base, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_base->xRandomness(g_base, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g_base->xSleep(g_base, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return g_base->xCurrentTime(g_base, t); }
int xGetLastError(sqlite3_vfs*, int n, char* s) { return g_base->xGetLastError ? g_base->xGetLastError(g_base, n, s) : 0; }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_base->xCurrentTimeInt64(g_base, t); }

std::string normalisePath(const QString& path)
{
    // SQLite hands the VFS the full path name.
    char buf[4096];
    const QByteArray in = path.toUtf8();
    if (g_base && g_base->xFullPathname(g_base, in.constData(), sizeof(buf), buf) == SQLITE_OK) return buf;
    return in.toStdString();
}

}  // namespace

void ensureRegistered()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_base = sqlite3_vfs_find(nullptr);
        std::memset(&g_vfs, 0, sizeof(g_vfs));
        g_vfs.iVersion = 2;
        g_vfs.szOsFile = static_cast<int>(sizeof(CryptFile)) + g_base->szOsFile;
        g_vfs.mxPathname = g_base->mxPathname;
        g_vfs.zName = VfsName;
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        g_vfs.xDlOpen = xDlOpen;
        g_vfs.xDlError = xDlError;
        g_vfs.xDlSym = xDlSym;
        g_vfs.xDlClose = xDlClose;
        g_vfs.xRandomness = xRandomness;
        g_vfs.xSleep = xSleep;
        g_vfs.xCurrentTime = xCurrentTime;
        g_vfs.xGetLastError = xGetLastError;
        g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        sqlite3_vfs_register(&g_vfs, 0);
    });
}

void setKey(const QString& path, const QString& password)
{
    ensureRegistered();
    const QByteArray material = QByteArrayLiteral("ledgro-secure-tables:") + password.toUtf8();
    Key key;
    SHA256(reinterpret_cast<const unsigned char*>(material.constData()), static_cast<size_t>(material.size()), key.data());
    std::lock_guard<std::mutex> lock(g_mutex);
    g_keys[normalisePath(path)] = key;
}

void clearKey(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_keys.erase(normalisePath(path));
}

}  // namespace db::cryptvfs
