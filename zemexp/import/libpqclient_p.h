#pragma once

#include <libpq-fe.h>

namespace zemexp {

/// The few libpq functions the library calls on the PostgreSQL driver's own connections, found in
/// the client library when first needed. Linking libpq would load it, with its TLS, Kerberos and
/// LDAP libraries, into every host at start-up; only a host that opens a PostgreSQL connection
/// needs it, and then Qt's driver has loaded it already.
struct libpqclient {
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQclientEncoding) clientencoding = nullptr;
    decltype(&::pg_encoding_to_char) encodingname = nullptr;
    decltype(&::PQerrorMessage) errormessage = nullptr;
    decltype(&::PQftype) ftype = nullptr;
    decltype(&::PQgetisnull) getisnull = nullptr;
    decltype(&::PQgetlength) getlength = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQparameterStatus) parameterstatus = nullptr;
    decltype(&::PQprepare) prepare = nullptr;
    decltype(&::PQresultErrorMessage) resulterrormessage = nullptr;
    decltype(&::PQresultStatus) resultstatus = nullptr;
    decltype(&::PQsetNoticeProcessor) setnoticeprocessor = nullptr;
    decltype(&::PQsocket) socket = nullptr;
    decltype(&::PQstatus) status = nullptr;

    /// The functions; nullptr when the client library or one of them cannot be found (then no
    /// connection of Qt's PostgreSQL driver can be open in this process either). Thread-safe.
    static const libpqclient* of_get();
};

/// The client's functions, for code that holds a connection or result of the driver (which
/// `sqltableloader::of_pgconnection` hands out only when the client was found).
inline const libpqclient& libpq()
{
    return *libpqclient::of_get();
}

} // namespace zemexp
