#pragma once

#include <zemexp/zemexp_export.h>

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <memory>
#include <utility>

namespace zemexp {

class n_svc_ds;

/// Fills a table in code, a row at a time, by column name, checking every value before anything is
/// added: `tablebuilder(ds).of_addrow({{"parentnode", 0}, {"node", 1}, {"displaytext", "Home"}})`.
/// The table must have its definition set (`of_setdataobject`) and must outlive the builder.
class ZEMEXP_EXPORT tablebuilder {
public:
    using cell = std::pair<QString, QVariant>;

    explicit tablebuilder(n_svc_ds& table);
    /// A builder for the same table, with the same last error.
    tablebuilder(const tablebuilder& other);
    tablebuilder& operator=(const tablebuilder&) = delete;
    ~tablebuilder();

    /// Appends a row; columns not named keep their initial value. Returns the new row's number,
    /// or −1 with no row added when a column is unknown or named twice, or a value does not fit
    /// its column (a text for a number column, a number for a text column, a text that is too
    /// long); the message naming the column is then in `of_lasterror` and in one warning.
    int of_addrow(std::initializer_list<cell> values);
    /// What the last `of_addrow` found wrong; empty after a row was added.
    [[nodiscard]] QString of_lasterror() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp
