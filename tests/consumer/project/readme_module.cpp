// The module the README's tester example tests, as a host's own would be: an order list that keeps
// the user's filter across a restart.
#include <zemexp/core/moduleregistry.h>
#include <zemexp/modules/u_explorer.h>

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

class u_orders : public zemexp::u_explorer {
public:
    explicit u_orders(QWidget* parent = nullptr) : u_explorer(parent), m_filter(new QLineEdit(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_filter);
        m_filter->setText(QStringLiteral("open"));
    }
    void ke_savestate(QVariantMap& state) override { state.insert(QStringLiteral("filter"), m_filter->text()); }
    void ke_restorestate(const QVariantMap& state) override
    {
        m_filter->setText(state.value(QStringLiteral("filter")).toString());
    }
    QString ke_getstatustext() override { return QStringLiteral("Orders filtered by \"%1\"").arg(m_filter->text()); }

private:
    QLineEdit* m_filter;
};

} // namespace

ZEMEXP_REGISTER_MODULE(u_orders)
