// The password store's file LMT9.SPF on arbitrary bytes. The first byte picks
// a mode: odd = the rest is the file; even = the rest is cut into texts that
// are written as records after a right header (and then maybe damaged), so
// inputs get past the cipher. At most ten entries of at most 20 characters
// come out of any file.
#include <core/PasswordStore.h>

#include "Cipher.h"

#include <cstdlib>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    using lmt::server::PasswordStore;
    QByteArray file;
    if (data[0] & 1) {
        file = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    } else {
        file = lmt::EncodePassword(PasswordStore::Header, lmt::PasswordStoreBlock).toLatin1();
        size_t pos = 1;
        while (pos < size && file.size() < 5 * PasswordStore::RecordLength) {
            const size_t length = std::min<size_t>(data[pos] % 40, size - pos - 1);
            file += lmt::EncodePassword(QByteArray(reinterpret_cast<const char*>(data + pos + 1),
                                                   qsizetype(length)),
                                        lmt::PasswordStoreBlock)
                        .toLatin1();
            pos += length + 1;
            if (pos < size && data[pos] % 7 == 0 && !file.isEmpty())
                file[qsizetype(data[pos]) * 37 % file.size()] = 'G'; // damage
        }
    }
    PasswordStore store;
    store.LoadBytes(file);
    for (const auto* list : {&store.ReadOnly(), &store.ReadWrite()}) {
        Check(list->size() <= PasswordStore::Entries);
        for (const QByteArray& e : *list)
            Check(e.size() <= PasswordStore::MaxLength);
    }
    return 0;
}
