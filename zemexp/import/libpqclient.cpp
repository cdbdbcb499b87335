#include "libpqclient_p.h"

#include <QLibrary>

namespace zemexp {

namespace {

template <class F>
bool find(QLibrary& library, const char* name, F& function)
{
    // F is the type of the function of that name (decltype of its declaration).
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

const libpqclient* resolve()
{
    static libpqclient c;
    // The soname libpq has kept since PostgreSQL 8.0; loading it again finds the driver's copy.
    QLibrary library(QStringLiteral("pq"), 5);
    if (!library.load())
        return nullptr;
    const bool found = find(library, "PQclear", c.clear) && find(library, "PQclientEncoding", c.clientencoding) &&
                       find(library, "pg_encoding_to_char", c.encodingname) &&
                       find(library, "PQerrorMessage", c.errormessage) && find(library, "PQftype", c.ftype) &&
                       find(library, "PQgetisnull", c.getisnull) && find(library, "PQgetlength", c.getlength) &&
                       find(library, "PQgetvalue", c.getvalue) && find(library, "PQntuples", c.ntuples) &&
                       find(library, "PQparameterStatus", c.parameterstatus) &&
                       find(library, "PQprepare", c.prepare) &&
                       find(library, "PQresultErrorMessage", c.resulterrormessage) &&
                       find(library, "PQresultStatus", c.resultstatus) &&
                       find(library, "PQsetNoticeProcessor", c.setnoticeprocessor) &&
                       find(library, "PQsocket", c.socket) && find(library, "PQstatus", c.status);
    // The library stays loaded either way: QLibrary unloads only when asked to.
    return found ? &c : nullptr;
}

} // namespace

const libpqclient* libpqclient::of_get()
{
    static const libpqclient* const client = resolve();
    return client;
}

} // namespace zemexp
