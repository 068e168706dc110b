#include "platform/db/cryptvfs.h"

#include <QFile>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace db::cryptvfs {

namespace {

// ---------------------------------------------------------------- format

// Header of an encrypted file (big-endian numbers):
//   0  16  magic
//  16   4  format version (1)
//  20   4  page size
//  24   4  key derivation (1: PBKDF2-HMAC-SHA-256)
//  28   4  iterations
//  32  32  salt
//  64  32  check: HMAC-SHA-256 with the MAC key over every other byte of the
//          header; a wrong password or a changed header byte fails it
//  96      zeros up to HeaderSize
constexpr char kMagic[16] = {'L', 'e', 'd', 'g', 'r', 'o', ' ', 's', 'e', 'c', 'u', 'r', 'e', ' ', '1', 0};
constexpr int kFormatVersion = 1;
constexpr int kKdfPbkdf2 = 1;
constexpr int kIterations = 100000;
constexpr int kSaltOffset = 32;
constexpr int kSaltSize = 32;
constexpr int kCheckOffset = 64;
constexpr int kIvSize = 16;
constexpr int kMacSize = 32;
static_assert(kIvSize + kMacSize == ReservedBytes);

// A page as stored: [cipher text: pageSize - 48][IV: 16][MAC: 32]. The MAC
// covers a tag (database page or journal image), the page number, the
// journal offset (0 for database pages), then cipher text and IV.
constexpr unsigned char kTagPage = 'P';
constexpr unsigned char kTagJournal = 'J';

using Key = std::array<unsigned char, 32>;

struct Keys {
    Key enc{};
    Key mac{};
};

void put32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

std::uint32_t get32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

bool validPageSize(std::uint32_t n)
{
    return n >= 1024 && n <= 65536 && (n & (n - 1)) == 0;
}

// ---------------------------------------------------------------- crypto

EVP_MAC* hmacAlgorithm()
{
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

bool hmac(const Key& key, const unsigned char* a, size_t na, const unsigned char* b, size_t nb, unsigned char* out)
{
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(hmacAlgorithm());
    if (!ctx) return false;
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    size_t len = 0;
    const bool ok = EVP_MAC_init(ctx, key.data(), key.size(), params) == 1 && EVP_MAC_update(ctx, a, na) == 1 &&
                    (nb == 0 || EVP_MAC_update(ctx, b, nb) == 1) && EVP_MAC_final(ctx, out, &len, kMacSize) == 1;
    EVP_MAC_CTX_free(ctx);
    return ok && len == kMacSize;
}

// The password is stretched once per file (salt) and process: the keys are
// kept, so that opening the folder again costs nothing. An entry is made
// before its keys are derived, so that a file opened while another thread
// derives its keys (prepareKeys) waits for them instead of deriving them too;
// derivations of different files run at the same time.
using Derived = std::shared_future<std::optional<Keys>>;
std::mutex g_deriveMutex;
std::map<std::string, Derived> g_derived;
// Salts drawn at random ahead of new files (prepareKeys), by password, their
// keys derived or being derived; each is given to one new file.
std::map<std::string, std::vector<std::array<unsigned char, kSaltSize>>> g_spareSalts;

std::optional<Keys> stretch(const std::string& password, const unsigned char* salt, std::uint32_t iterations)
{
    Key master;
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, kSaltSize, static_cast<int>(iterations),
                          EVP_sha256(), static_cast<int>(master.size()), master.data()) != 1) {
        return std::nullopt;
    }
    // Separate keys for the cipher and the check, drawn from the one secret.
    Keys k;
    const unsigned char encLabel[] = "ledgro page cipher";
    const unsigned char macLabel[] = "ledgro page check";
    const bool ok = hmac(master, encLabel, sizeof(encLabel) - 1, nullptr, 0, k.enc.data()) &&
                    hmac(master, macLabel, sizeof(macLabel) - 1, nullptr, 0, k.mac.data());
    OPENSSL_cleanse(master.data(), master.size());
    if (!ok) return std::nullopt;
    return k;
}

bool deriveKeys(const std::string& password, const unsigned char* salt, std::uint32_t iterations, Keys* out)
{
    std::string id = password;
    id.push_back('\0');
    id.append(reinterpret_cast<const char*>(salt), kSaltSize);
    id.append(std::to_string(iterations));
    std::promise<std::optional<Keys>> mine;
    Derived derived;
    bool derive = false;
    {
        std::lock_guard<std::mutex> lock(g_deriveMutex);
        auto it = g_derived.find(id);
        if (it == g_derived.end()) {
            derived = mine.get_future().share();
            g_derived.emplace(id, derived);
            derive = true;
        } else {
            derived = it->second;
        }
    }
    if (derive) {
        std::optional<Keys> keys = stretch(password, salt, iterations);
        if (!keys) {
            // Tried again at the next opening.
            std::lock_guard<std::mutex> lock(g_deriveMutex);
            g_derived.erase(id);
        }
        mine.set_value(keys);
    }
    const std::optional<Keys>& keys = derived.get();
    if (!keys) return false;
    *out = *keys;
    return true;
}

// The salt of a new file: one drawn ahead for its password, else a new one.
bool newSalt(const std::string& password, unsigned char* salt)
{
    {
        std::lock_guard<std::mutex> lock(g_deriveMutex);
        auto it = g_spareSalts.find(password);
        if (it != g_spareSalts.end() && !it->second.empty()) {
            std::memcpy(salt, it->second.back().data(), kSaltSize);
            it->second.pop_back();
            return true;
        }
    }
    return RAND_bytes(salt, kSaltSize) == 1;
}

// The threads prepareKeys started, waited for when the program ends (none
// may still use the library then).
struct Preparers {
    std::mutex mutex;
    std::vector<std::thread> threads;
    ~Preparers()
    {
        for (std::thread& t : threads) t.join();
    }
};

Preparers& preparers()
{
    static Preparers p;
    return p;
}

void deriveAside(const std::string& password, const std::array<unsigned char, kSaltSize>& salt)
{
    Preparers& p = preparers();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.threads.emplace_back([password, salt] {
        Keys ignored;
        deriveKeys(password, salt.data(), kIterations, &ignored);
    });
}

// ---------------------------------------------------------------- registry

struct Registration {
    std::string password;
    bool hasPassword = false;
};

std::mutex g_mutex;
std::map<std::string, Registration> g_registered;  // full path of the database file
sqlite3_vfs g_vfs;
sqlite3_vfs* g_base = nullptr;

thread_local std::string t_failure;

// The page size and keys of each encrypted file as its database handle last
// read them, for its journals: a journal is opened for every save.
struct Loaded {
    std::string password;
    std::uint32_t pageSize = 0;
    Keys keys;
};
std::map<std::string, Loaded> g_loaded;

void fail(const std::string& what)
{
    t_failure = what;
}

bool registration(const std::string& path, Registration* out)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_registered.find(path);
    if (it == g_registered.end()) return false;
    if (out) *out = it->second;
    return true;
}

// ---------------------------------------------------------------- files

enum class Kind { Database, Journal };

// What an encrypted database file or its journal knows about the file's
// keys. A journal reads the header of its database file.
struct State {
    Kind kind = Kind::Database;
    std::string dbPath;
    Registration reg;
    bool loaded = false;     // header read (or written) and keys derived
    bool badKey = false;     // header present, but the password does not open it
    std::uint32_t pageSize = 0;
    Keys keys;
    unsigned char salt[kSaltSize] = {};  // of the header the keys come from
    EVP_CIPHER_CTX* cipher = nullptr;
    EVP_MAC_CTX* mac = nullptr;
    std::vector<unsigned char> page;  // scratch
    // Page 1 as last read from the file and as it opened: SQLite reads the
    // change counter on page 1 at the start of every read transaction, and
    // bytes that are exactly those already checked open to the same page
    // without the MAC and the cipher again. Empty when none; dropped with
    // the keys.
    std::vector<unsigned char> page1Sealed, page1Open;

    void forgetPage1()
    {
        page1Sealed.clear();
        OPENSSL_cleanse(page1Open.data(), page1Open.size());
        page1Open.clear();
    }

    ~State()
    {
        forgetPage1();
        EVP_CIPHER_CTX_free(cipher);
        EVP_MAC_CTX_free(mac);
        OPENSSL_cleanse(&keys, sizeof(keys));
    }
};

struct CryptFile {
    sqlite3_file base;  // must be first
    State* state;       // null: a file passed through unchanged
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

CryptFile* cf(sqlite3_file* f)
{
    return reinterpret_cast<CryptFile*>(f);
}

// Reads exactly n bytes at off from a file of the layer below; false when
// the file is shorter or the read fails.
bool readFull(sqlite3_file* real, void* buf, int n, sqlite3_int64 off)
{
    return real->pMethods->xRead(real, buf, n, off) == SQLITE_OK;
}

bool checkHeader(State* st, const unsigned char* h)
{
    // Every field is checked before the password is stretched: the count of
    // iterations sets the cost of the derivation, and a damaged count (a
    // single changed byte can make it billions) would stall the opening.
    // The layer only ever writes kIterations, so any other count is damage.
    if (std::memcmp(h, kMagic, sizeof(kMagic)) != 0 || get32(h + 16) != kFormatVersion || !validPageSize(get32(h + 20)) ||
        get32(h + 24) != kKdfPbkdf2 || get32(h + 28) != kIterations) {
        return false;
    }
    if (!deriveKeys(st->reg.password, h + kSaltOffset, get32(h + 28), &st->keys)) return false;
    unsigned char check[kMacSize];
    if (!hmac(st->keys.mac, h, kCheckOffset, h + kCheckOffset + kMacSize, HeaderSize - kCheckOffset - kMacSize, check)) {
        return false;
    }
    return CRYPTO_memcmp(check, h + kCheckOffset, kMacSize) == 0;
}

void remember(const State* st)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Loaded& l = g_loaded[st->dbPath];
    l.password = st->reg.password;
    l.pageSize = st->pageSize;
    l.keys = st->keys;
}

bool recall(State* st)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_loaded.find(st->dbPath);
    if (it == g_loaded.end() || it->second.password != st->reg.password) return false;
    st->pageSize = it->second.pageSize;
    st->keys = it->second.keys;
    return true;
}

bool initContexts(State* st)
{
    if (!st->cipher) st->cipher = EVP_CIPHER_CTX_new();
    if (!st->mac) st->mac = EVP_MAC_CTX_new(hmacAlgorithm());
    if (!st->cipher || !st->mac) return false;
    if (EVP_EncryptInit_ex(st->cipher, EVP_aes_256_ctr(), nullptr, st->keys.enc.data(), nullptr) != 1) return false;
    st->page.resize(st->pageSize);
    st->forgetPage1();
    return true;
}

// Loads the header of the database file: from the handle itself, or for a
// journal from its database file. Returns SQLITE_OK with st->loaded false
// when the file has no header yet (a new, empty file).
int loadHeader(State* st, sqlite3_file* dbFile)
{
    if (st->loaded) return SQLITE_OK;
    if (st->badKey) return SQLITE_NOTADB;
    if (!dbFile && st->reg.hasPassword && recall(st)) {
        if (!initContexts(st)) return SQLITE_NOMEM;
        st->loaded = true;
        return SQLITE_OK;
    }
    unsigned char h[HeaderSize];
    sqlite3_int64 size = 0;
    if (dbFile) {
        int rc = dbFile->pMethods->xFileSize(dbFile, &size);
        if (rc != SQLITE_OK) return rc;
        if (size < HeaderSize) return SQLITE_OK;
        if (!readFull(dbFile, h, HeaderSize, 0)) return SQLITE_IOERR_READ;
    } else {
        // A journal whose database file this handle does not hold: open it
        // through the layer below, which keeps the locks of other handles on
        // the same file intact.
        std::unique_ptr<char[]> mem(new char[g_base->szOsFile]());
        auto* f = reinterpret_cast<sqlite3_file*>(mem.get());
        int outFlags = 0;
        int rc = g_base->xOpen(g_base, st->dbPath.c_str(), f, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &outFlags);
        if (rc != SQLITE_OK) return SQLITE_OK;  // no database file: nothing can be decrypted, nothing is needed
        rc = f->pMethods->xFileSize(f, &size);
        const bool have = rc == SQLITE_OK && size >= HeaderSize && readFull(f, h, HeaderSize, 0);
        f->pMethods->xClose(f);
        if (rc != SQLITE_OK) return rc;
        if (!have) return SQLITE_OK;
    }
    if (!st->reg.hasPassword || !checkHeader(st, h)) {
        st->badKey = true;
        fail("the header of \"" + st->dbPath + "\" does not open with the table password");
        return SQLITE_NOTADB;
    }
    st->pageSize = get32(h + 20);
    if (!initContexts(st)) return SQLITE_NOMEM;
    std::memcpy(st->salt, h + kSaltOffset, kSaltSize);
    st->loaded = true;
    if (st->kind == Kind::Database) remember(st);
    return SQLITE_OK;
}

// Writes the header of a new encrypted file, for pages of pageSize bytes.
int createHeader(State* st, sqlite3_file* real, std::uint32_t pageSize)
{
    if (!st->reg.hasPassword) return SQLITE_READONLY;
    if (!validPageSize(pageSize)) return SQLITE_IOERR_WRITE;
    unsigned char h[HeaderSize] = {};
    std::memcpy(h, kMagic, sizeof(kMagic));
    put32(h + 16, kFormatVersion);
    put32(h + 20, pageSize);
    put32(h + 24, kKdfPbkdf2);
    put32(h + 28, kIterations);
    if (!newSalt(st->reg.password, h + kSaltOffset)) return SQLITE_IOERR_WRITE;
    if (!deriveKeys(st->reg.password, h + kSaltOffset, kIterations, &st->keys)) return SQLITE_IOERR_WRITE;
    if (!hmac(st->keys.mac, h, kCheckOffset, h + kCheckOffset + kMacSize, HeaderSize - kCheckOffset - kMacSize, h + kCheckOffset)) {
        return SQLITE_IOERR_WRITE;
    }
    const int rc = real->pMethods->xWrite(real, h, HeaderSize, 0);
    if (rc != SQLITE_OK) return rc;
    st->pageSize = pageSize;
    if (!initContexts(st)) return SQLITE_NOMEM;
    std::memcpy(st->salt, h + kSaltOffset, kSaltSize);
    st->loaded = true;
    remember(st);
    return SQLITE_OK;
}

bool pageMac(State* st, unsigned char tag, std::uint32_t pgno, std::uint64_t journalOffset, const unsigned char* page,
             unsigned char* out)
{
    unsigned char prefix[13];
    prefix[0] = tag;
    put32(prefix + 1, pgno);
    put32(prefix + 5, static_cast<std::uint32_t>(journalOffset >> 32));
    put32(prefix + 9, static_cast<std::uint32_t>(journalOffset));
    size_t len = 0;
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    // Cipher text and IV lie side by side at the start of the page.
    return EVP_MAC_init(st->mac, st->keys.mac.data(), st->keys.mac.size(), params) == 1 &&
           EVP_MAC_update(st->mac, prefix, sizeof(prefix)) == 1 &&
           EVP_MAC_update(st->mac, page, st->pageSize - kMacSize) == 1 && EVP_MAC_final(st->mac, out, &len, kMacSize) == 1 &&
           len == kMacSize;
}

bool applyCipher(State* st, unsigned char* data, int len, const unsigned char* iv)
{
    int outl = 0;
    return EVP_EncryptInit_ex(st->cipher, nullptr, nullptr, nullptr, iv) == 1 &&
           EVP_EncryptUpdate(st->cipher, data, &outl, data, len) == 1;
}

// Encrypts the plain page into st->page.
bool sealPage(State* st, const void* plain, unsigned char tag, std::uint32_t pgno, std::uint64_t journalOffset)
{
    const int body = static_cast<int>(st->pageSize) - ReservedBytes;
    unsigned char* p = st->page.data();
    std::memcpy(p, plain, body);
    unsigned char* iv = p + body;
    if (RAND_bytes(iv, kIvSize) != 1) return false;
    if (!applyCipher(st, p, body, iv)) return false;
    return pageMac(st, tag, pgno, journalOffset, p, p + body + kIvSize);
}

// Checks and decrypts a stored page in place; the reserved bytes read as zero.
bool openPage(State* st, unsigned char* p, unsigned char tag, std::uint32_t pgno, std::uint64_t journalOffset)
{
    const int body = static_cast<int>(st->pageSize) - ReservedBytes;
    unsigned char mac[kMacSize];
    if (!pageMac(st, tag, pgno, journalOffset, p, mac) || CRYPTO_memcmp(mac, p + body + kIvSize, kMacSize) != 0) return false;
    unsigned char iv[kIvSize];
    std::memcpy(iv, p + body, kIvSize);
    if (!applyCipher(st, p, body, iv)) return false;
    std::memset(p + body, 0, ReservedBytes);
    return true;
}

// ------------------------------------------------------- database file

// Reads database page pgno (1-based, the logical page size) into buf.
// SQLITE_IOERR_SHORT_READ (zeros) past the end of the file.
int readDbPage(CryptFile* f, unsigned char* buf, std::uint32_t pgno)
{
    State* st = f->state;
    sqlite3_file* real = f->real();
    const sqlite3_int64 off = HeaderSize + sqlite3_int64(pgno - 1) * st->pageSize;
    const int rc = real->pMethods->xRead(real, buf, static_cast<int>(st->pageSize), off);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 size = 0;
        if (real->pMethods->xFileSize(real, &size) != SQLITE_OK) return SQLITE_IOERR_READ;
        if (size <= off) {
            std::memset(buf, 0, st->pageSize);
            return SQLITE_IOERR_SHORT_READ;
        }
        fail("page " + std::to_string(pgno) + " of \"" + st->dbPath + "\" is cut short");
        return SQLITE_IOERR_DATA;
    }
    if (rc != SQLITE_OK) return rc;
    const size_t ps = st->pageSize;
    if (pgno == 1 && st->page1Sealed.size() == ps && std::memcmp(buf, st->page1Sealed.data(), ps) == 0) {
        std::memcpy(buf, st->page1Open.data(), ps);
        return SQLITE_OK;
    }
    if (pgno == 1) st->page1Sealed.assign(buf, buf + ps);
    if (!openPage(st, buf, kTagPage, pgno, 0)) {
        if (pgno == 1) st->forgetPage1();
        fail("page " + std::to_string(pgno) + " of \"" + st->dbPath + "\" fails its check");
        return SQLITE_IOERR_DATA;
    }
    if (pgno == 1) st->page1Open.assign(buf, buf + ps);
    return SQLITE_OK;
}

int dbRead(CryptFile* f, void* buf, int amt, sqlite3_int64 off)
{
    State* st = f->state;
    int rc = loadHeader(st, f->real());
    if (rc != SQLITE_OK) return rc;
    if (!st->loaded) {
        // No header: the file is empty to SQLite.
        std::memset(buf, 0, amt);
        return SQLITE_IOERR_SHORT_READ;
    }
    const sqlite3_int64 ps = st->pageSize;
    if (amt == ps && off % ps == 0) return readDbPage(f, static_cast<unsigned char*>(buf), static_cast<std::uint32_t>(off / ps + 1));
    // A part of a page: the header hint SQLite reads before it locks the
    // file (page size, reserved bytes) or the change counter. The page may
    // be half written by a save that a hot journal will undo: then the part
    // reads as zeros, and the page read that follows the undo is checked.
    auto* out = static_cast<unsigned char*>(buf);
    bool shortRead = false;
    while (amt > 0) {
        const std::uint32_t pgno = static_cast<std::uint32_t>(off / ps + 1);
        const int inPage = static_cast<int>(off % ps);
        const int n = static_cast<int>(std::min<sqlite3_int64>(amt, ps - inPage));
        rc = readDbPage(f, st->page.data(), pgno);
        if (rc == SQLITE_OK) {
            std::memcpy(out, st->page.data() + inPage, n);
        } else if (rc == SQLITE_IOERR_SHORT_READ || rc == SQLITE_IOERR_DATA) {
            std::memset(out, 0, n);
            shortRead = true;
            t_failure.clear();
        } else {
            return rc;
        }
        out += n;
        off += n;
        amt -= n;
    }
    return shortRead ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int dbWrite(CryptFile* f, const void* buf, int amt, sqlite3_int64 off)
{
    State* st = f->state;
    sqlite3_file* real = f->real();
    int rc = loadHeader(st, real);
    if (rc != SQLITE_OK) return rc;
    if (!st->loaded) {
        rc = createHeader(st, real, static_cast<std::uint32_t>(amt));
        if (rc != SQLITE_OK) return rc;
    }
    // SQLite writes a database file in whole pages.
    if (amt != static_cast<int>(st->pageSize) || off % st->pageSize != 0) return SQLITE_IOERR_WRITE;
    const auto* plain = static_cast<const unsigned char*>(buf);
    if (off == 0) {
        // Page 1 must leave the page tail to the cipher (see prepareNewFile);
        // a file laid out otherwise would lose data to it.
        const std::uint32_t declared = (std::uint32_t(plain[16]) << 8) | plain[17];
        if ((declared == 1 ? 65536u : declared) != st->pageSize || plain[20] != ReservedBytes) return SQLITE_IOERR_WRITE;
    }
    const auto pgno = static_cast<std::uint32_t>(off / st->pageSize + 1);
    if (!sealPage(st, plain, kTagPage, pgno, 0)) return SQLITE_IOERR_WRITE;
    return real->pMethods->xWrite(real, st->page.data(), amt, HeaderSize + off);
}

// ------------------------------------------------------- journal file

// A page image in a rollback journal: SQLite writes each record as the page
// number (4 bytes), the page, a checksum (4 bytes), after a header of a
// whole sector, so images, and only they, are page-sized at offsets 4 past a
// multiple of 8. Headers, page numbers, checksums and the super-journal name
// stay plain: a rollback of tables.dat can read them without the key.
bool isJournalImage(State* st, int amt, sqlite3_int64 off)
{
    return st->loaded && amt == static_cast<int>(st->pageSize) && off % 8 == 4 && off >= 8;
}

int journalLoad(CryptFile* f, int amt, sqlite3_int64 off)
{
    State* st = f->state;
    if (st->loaded) return SQLITE_OK;
    // Only a page-sized transfer can be an image; anything else needs no key.
    if (amt < 1024 || off % 8 != 4) return SQLITE_OK;
    return loadHeader(st, nullptr);
}

int journalPageNumber(sqlite3_file* real, sqlite3_int64 off, std::uint32_t* pgno)
{
    unsigned char b[4];
    const int rc = real->pMethods->xRead(real, b, 4, off - 4);
    if (rc != SQLITE_OK) return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_IOERR_READ : rc;
    *pgno = get32(b);
    return SQLITE_OK;
}

int journalRead(CryptFile* f, void* buf, int amt, sqlite3_int64 off)
{
    State* st = f->state;
    sqlite3_file* real = f->real();
    int rc = journalLoad(f, amt, off);
    if (rc != SQLITE_OK && rc != SQLITE_NOTADB) return rc;
    rc = real->pMethods->xRead(real, buf, amt, off);
    const bool image = isJournalImage(st, amt, off) || (!st->loaded && amt >= 1024 && off % 8 == 4);
    if (rc != SQLITE_OK || !image) return rc;  // a short image is the torn end of the journal: SQLite stops there
    if (!st->loaded) {
        fail("the journal of \"" + st->dbPath + "\" cannot be read without its key");
        return SQLITE_IOERR_DATA;
    }
    std::uint32_t pgno = 0;
    rc = journalPageNumber(real, off, &pgno);
    if (rc != SQLITE_OK) return rc;
    if (!openPage(st, static_cast<unsigned char*>(buf), kTagJournal, pgno, static_cast<std::uint64_t>(off))) {
        fail("a page image in the journal of \"" + st->dbPath + "\" fails its check");
        return SQLITE_IOERR_DATA;
    }
    return SQLITE_OK;
}

int journalWrite(CryptFile* f, const void* buf, int amt, sqlite3_int64 off)
{
    State* st = f->state;
    sqlite3_file* real = f->real();
    int rc = journalLoad(f, amt, off);
    if (rc != SQLITE_OK) return rc;
    if (!isJournalImage(st, amt, off)) {
        // A page-sized write where an image would stand, without the keys:
        // never store a page in clear.
        if (amt >= 1024 && off % 8 == 4) return SQLITE_IOERR_WRITE;
        return real->pMethods->xWrite(real, buf, amt, off);
    }
    std::uint32_t pgno = 0;
    rc = journalPageNumber(real, off, &pgno);
    if (rc != SQLITE_OK) return rc;
    if (!sealPage(st, buf, kTagJournal, pgno, static_cast<std::uint64_t>(off))) return SQLITE_IOERR_WRITE;
    return real->pMethods->xWrite(real, st->page.data(), amt, off);
}

// ------------------------------------------------------- io methods

int xClose(sqlite3_file* file)
{
    CryptFile* f = cf(file);
    int rc = SQLITE_OK;
    if (f->real()->pMethods) rc = f->real()->pMethods->xClose(f->real());
    delete f->state;
    f->state = nullptr;
    return rc;
}

int xRead(sqlite3_file* file, void* buf, int amt, sqlite3_int64 off)
{
    CryptFile* f = cf(file);
    if (!f->state) return f->real()->pMethods->xRead(f->real(), buf, amt, off);
    return f->state->kind == Kind::Database ? dbRead(f, buf, amt, off) : journalRead(f, buf, amt, off);
}

int xWrite(sqlite3_file* file, const void* buf, int amt, sqlite3_int64 off)
{
    CryptFile* f = cf(file);
    if (!f->state) return f->real()->pMethods->xWrite(f->real(), buf, amt, off);
    return f->state->kind == Kind::Database ? dbWrite(f, buf, amt, off) : journalWrite(f, buf, amt, off);
}

int xTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    CryptFile* f = cf(file);
    sqlite3_file* real = f->real();
    if (f->state && f->state->kind == Kind::Database) {
        State* st = f->state;
        const int rc = loadHeader(st, real);
        if (rc != SQLITE_OK) return rc;
        // The header stays: the salt of a file never changes.
        if (st->loaded) return real->pMethods->xTruncate(real, HeaderSize + size);
    }
    return real->pMethods->xTruncate(real, size);
}

int xFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    CryptFile* f = cf(file);
    sqlite3_file* real = f->real();
    const int rc = real->pMethods->xFileSize(real, size);
    if (rc != SQLITE_OK || !f->state || f->state->kind != Kind::Database) return rc;
    *size = *size >= HeaderSize ? *size - HeaderSize : 0;
    return SQLITE_OK;
}

#define FWD(name, ...) cf(file)->real()->pMethods->name(cf(file)->real() __VA_OPT__(, ) __VA_ARGS__)

int xSync(sqlite3_file* file, int flags) { return FWD(xSync, flags); }
int xLock(sqlite3_file* file, int l)
{
    const int rc = FWD(xLock, l);
    CryptFile* f = cf(file);
    State* st = f->state;
    if (rc == SQLITE_OK && l == SQLITE_LOCK_SHARED && st && st->kind == Kind::Database && st->loaded) {
        // The file may have been replaced whole while no lock was held (a
        // restore writes another file's bytes into it): its keys follow its
        // header, read again when the salt is no longer the one they came from.
        unsigned char salt[kSaltSize];
        if (readFull(f->real(), salt, kSaltSize, kSaltOffset) && std::memcmp(salt, st->salt, kSaltSize) != 0) {
            st->loaded = false;
            st->forgetPage1();
        }
    }
    return rc;
}
int xUnlock(sqlite3_file* file, int l) { return FWD(xUnlock, l); }
int xCheckReservedLock(sqlite3_file* file, int* out) { return FWD(xCheckReservedLock, out); }
int xFileControl(sqlite3_file* file, int op, void* arg) { return FWD(xFileControl, op, arg); }
int xSectorSize(sqlite3_file* file) { return FWD(xSectorSize); }
int xDeviceCharacteristics(sqlite3_file* file) { return FWD(xDeviceCharacteristics); }

#undef FWD

// Version 1: no memory mapping and no WAL shared memory, which would pass
// the cipher by.
const sqlite3_io_methods kMethods = {
    1, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
    xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool endsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    CryptFile* f = cf(file);
    f->base.pMethods = nullptr;
    f->state = nullptr;
    // Which file it is goes by its name, not by what SQLite opens it for: the
    // rollback of a two-file save reads the other file's journal as a
    // super-journal's child.
    if (name) {
        const std::string path = name;
        Registration reg;
        if (registration(path, &reg)) {
            f->state = new State;
            f->state->kind = Kind::Database;
            f->state->dbPath = path;
            f->state->reg = reg;
        } else if (endsWith(path, "-journal")) {
            const std::string db = path.substr(0, path.size() - 8);
            if (registration(db, &reg)) {
                f->state = new State;
                f->state->kind = Kind::Journal;
                f->state->dbPath = db;
                f->state->reg = reg;
            }
        }
    }
    // SQLite makes a new database file with a fixed mode (0644, less the
    // umask), which would keep the other users of a group folder from saving.
    // Made here first, empty (an empty file is a new database), with 0666
    // less the umask; a setgid folder gives it its group. Its journals take
    // its mode. Never through a link planted under its name.
    if (name && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_CREATE)) {
        const int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
        } else if (errno != EEXIST) {
            delete f->state;
            f->state = nullptr;
            return SQLITE_CANTOPEN;
        }
    }
    const int rc = g_base->xOpen(g_base, name, f->real(), flags, outFlags);
    if (rc != SQLITE_OK) {
        delete f->state;
        f->state = nullptr;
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

std::string fullPath(const QString& path)
{
    // SQLite names files to the layer by their full path.
    std::vector<char> buf(static_cast<size_t>(g_base->mxPathname) + 1);
    const QByteArray in = path.toUtf8();
    if (g_base->xFullPathname(g_base, in.constData(), static_cast<int>(buf.size()), buf.data()) == SQLITE_OK) return buf.data();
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
    Registration reg;
    reg.password = password.toStdString();
    reg.hasPassword = !password.isEmpty();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_registered[fullPath(path)] = reg;
}

void prepareKeys(const QString& password, const QStringList& paths, int newFiles)
{
    if (password.isEmpty()) return;
    // The library's own clean-up at exit comes after the threads are waited
    // for: it is set up before them.
    OPENSSL_init_crypto(0, nullptr);
    const std::string pass = password.toStdString();
    for (const QString& path : paths) {
        // Only a header the opening would stretch the password for: the
        // same checks first (a damaged count must not stall a thread).
        unsigned char h[kSaltOffset + kSaltSize];
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const bool read = ::pread(fd, h, sizeof(h), 0) == static_cast<ssize_t>(sizeof(h));
        ::close(fd);
        if (!read || std::memcmp(h, kMagic, sizeof(kMagic)) != 0 || get32(h + 16) != kFormatVersion ||
            get32(h + 24) != kKdfPbkdf2 || get32(h + 28) != kIterations)
            continue;
        std::array<unsigned char, kSaltSize> salt;
        std::memcpy(salt.data(), h + kSaltOffset, kSaltSize);
        deriveAside(pass, salt);
    }
    for (int i = 0; i < newFiles; ++i) {
        std::array<unsigned char, kSaltSize> salt;
        if (RAND_bytes(salt.data(), kSaltSize) != 1) return;
        {
            std::lock_guard<std::mutex> lock(g_deriveMutex);
            g_spareSalts[pass].push_back(salt);
        }
        deriveAside(pass, salt);
    }
}

sqlite3_file* storedFile(sqlite3_file* file)
{
    return file && file->pMethods == &kMethods ? cf(file)->real() : file;
}

void prepareNewFile(sqlite3* db, const char* schema)
{
    int reserve = ReservedBytes;
    sqlite3_file_control(db, schema, SQLITE_FCNTL_RESERVE_BYTES, &reserve);
}

QString takeFailure()
{
    const QString s = QString::fromStdString(t_failure);
    t_failure.clear();
    return s;
}

}  // namespace db::cryptvfs
