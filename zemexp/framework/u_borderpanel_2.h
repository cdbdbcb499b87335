#pragma once

#include <zemexp/zemexp_export.h>

#include <QFrame>

#include <memory>

class QLabel;
class QToolButton;

namespace zemexp {

class n_imagelist;

/// The framework's bordered panel: a header with an image, a text and a close glyph, above an
/// optional content widget.
class ZEMEXP_EXPORT u_borderpanel_2 : public QFrame {
    Q_OBJECT
public:
    explicit u_borderpanel_2(QWidget* parent = nullptr);
    ~u_borderpanel_2() override;

    [[nodiscard]] int themepanelstyle() const;
    /// 0 draws a flat header on the window colour; other values a raised, shaded header.
    void setthemepanelstyle(int style);
    [[nodiscard]] int headerfontsize() const;
    void setheaderfontsize(int points);
    [[nodiscard]] bool headerbold() const;
    void setheaderbold(bool on);
    [[nodiscard]] n_imagelist* imagelist() const;

    void of_setheadertext(const QString& as_text);
    [[nodiscard]] QString of_getheadertext() const;
    /// Shows the image of that name from the header's image list; an unknown name shows none.
    void of_setheaderimage(const QString& as_imagename);
    [[nodiscard]] QString of_getheaderimage() const;
    /// The header takes its images from the list of that name. 1, or −1 for an unknown list.
    int of_setheaderimagelist(const QString& as_imagelistname);
    void of_showglyph(bool ab_show);
    [[nodiscard]] bool of_isglyphshown() const;
    /// Places a widget below the header (the panel takes ownership).
    void of_setcontent(QWidget* content);

    /// The header's glyph and label widgets, for layouts and tests.
    [[nodiscard]] QToolButton* of_glyph() const;
    [[nodiscard]] QLabel* of_headerlabel() const;
    [[nodiscard]] QLabel* of_headerimage() const;

    /// The user clicked the header's glyph.
    virtual void ke_glyphclicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zemexp
