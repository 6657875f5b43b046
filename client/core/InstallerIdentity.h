#pragma once

#include <QString>

namespace lmt::client {

// Who makes a change, as the client writes it into the limiter's upload
// history. The lengths are the widths of the history entry's fields.
struct InstallerIdentity {
    static constexpr int CompanyLength = 30;
    static constexpr int ContactLength = 30;
    static constexpr int AddressLength = 50;
    static constexpr int ZipLength = 15;
    static constexpr int PlaceLength = 20;
    static constexpr int CountryLength = 20;
    static constexpr int TelephoneLength = 15;
    static constexpr quint32 MaxNumber = 0xFFFFFF; // 24 bits

    QString company;
    QString contact;
    QString address;
    QString zip;
    QString place;
    QString country;
    QString telephone;
    quint32 number = 0;

    // Nothing filled in: the user has not said who they are.
    bool IsEmpty() const {
        return company.isEmpty() && contact.isEmpty() && address.isEmpty() && zip.isEmpty() &&
               place.isEmpty() && country.isEmpty() && telephone.isEmpty() && number == 0;
    }
    bool operator==(const InstallerIdentity&) const = default;
};

} // namespace lmt::client
