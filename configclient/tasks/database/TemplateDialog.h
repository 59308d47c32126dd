#pragma once

#include <QDialog>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <optional>

#include "client/gui/ImageViewTransform.h"
#include "vision/analysis/PackedPoint.h"
#include "vision/database/Template.h"

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace dolvane::tasks::database {

// The modal dialog "Edit Template": the identifier, rotation and height of a template, its
// grabbing options (grip point chosen by a click into the preview, grip height and rotation) and
// whether its inner contours count, with a preview of the template, its axes and grip point. It
// works on its own copy; the caller takes editedTemplate() after an accepted exec.
class TemplateDialog : public QDialog {
    Q_OBJECT

public:
    explicit TemplateDialog(const quorva::database::Template& templ);
    ~TemplateDialog() override;

    const quorva::database::Template& editedTemplate() const { return *m_editedTemplate; }

    // Stored value of an angle shown in degrees: radians in Q15, 0.5 added, then truncated
    // toward zero (also below zero); and the shown value of a stored one.
    static std::int32_t storedAngle(double degrees);
    static double shownAngle(std::int32_t stored);
    // The same for a height in millimetres (Q15).
    static std::int32_t storedHeight(double millimetres);
    static double shownHeight(std::int32_t stored);
    // The ID of the field's text: 0 for an empty text, nothing for one outside 0..32767 (the
    // results carry the ID in 16 signed bits).
    static std::optional<std::int32_t> parseId(const QString& text);
    // The clicked point (Q15, in the preview's orientation) turned back by the template's
    // rotation into the template's own frame, each coordinate saturated to 16 bits.
    static quorva::analysis::PackedPoint gripPointFor(quorva::analysis::PackedPoint clicked,
                                                      std::int32_t rotation);

    // The dialog point as a Q15 template point, each coordinate saturated to 16 bits; nothing
    // outside the preview area.
    std::optional<quorva::analysis::PackedPoint> mapToTemplatePoint(const QPointF& point) const;

    QWidget* previewArea() const { return m_previewArea; }
    QLineEdit* idField() const { return m_idField; }
    QDoubleSpinBox* rotationBox() const { return m_rotationBox; }
    QDoubleSpinBox* heightBox() const { return m_heightBox; }
    QDoubleSpinBox* gripHeightBox() const { return m_gripHeightBox; }
    QDoubleSpinBox* gripRotationBox() const { return m_gripRotationBox; }
    QCheckBox* considerInnerContoursBox() const { return m_considerInnerContoursBox; }
    QCheckBox* showAxesBox() const { return m_showAxesBox; }
    QPushButton* chooseGripPointButton() const { return m_chooseGripPointButton; }
    QPushButton* resetGripPointButton() const { return m_resetGripPointButton; }
    QPushButton* okButton() const;
    bool showAxes() const { return m_showAxes; }
    bool choosing() const;
    std::int32_t highlightedInnerContour() const { return m_highlightedInnerContour; }
    // The inner contour position the pointer sticks to while choosing, in dialog pixels.
    std::optional<QPoint> snapPoint() const { return m_snapPoint; }
    const quorva::gui::ImageViewTransform& transform() const { return m_transform; }

private slots:
    void idChanged(const QString& text);
    void rotationChanged(double value);
    void heightChanged(double value);
    void chooseGripPoint();
    void resetGripPoint();
    void gripHeightChanged(double value);
    void gripRotationChanged(double value);
    void considerInnerContoursChanged(int state);
    void showAxesChanged(int state);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitTransform();
    // Hover and snap for the pointer at the dialog point; nothing when outside the preview.
    void followPointer(const std::optional<QPointF>& point);
    void drawLegend(QPainter& painter, const QRect& area);

    std::unique_ptr<quorva::database::Template> m_editedTemplate;
    quorva::gui::ImageViewTransform m_transform;
    bool m_showAxes = true;
    QWidget* m_previewArea = nullptr;
    std::int32_t m_highlightedInnerContour = -1;
    std::optional<QPoint> m_snapPoint;
    double m_radius = 1.0;
    bool m_degenerate = false;
    QLineEdit* m_idField = nullptr;
    QDoubleSpinBox* m_rotationBox = nullptr;
    QDoubleSpinBox* m_heightBox = nullptr;
    QDoubleSpinBox* m_gripHeightBox = nullptr;
    QDoubleSpinBox* m_gripRotationBox = nullptr;
    QPushButton* m_chooseGripPointButton = nullptr;
    QPushButton* m_resetGripPointButton = nullptr;
    QCheckBox* m_considerInnerContoursBox = nullptr;
    QCheckBox* m_showAxesBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};

} // namespace dolvane::tasks::database
