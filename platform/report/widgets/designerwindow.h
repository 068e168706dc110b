#pragma once
// The report designer window: the bands of a template and their elements in
// a tree, the chosen element's properties in a form (text, pipeline and
// field, display format, position, size, font, alignment, the condition it
// prints under), the chosen band's condition and page controls (a group's
// new page per value and its own page count, a detail row kept with its
// group footers), elements added
// and deleted, the first page laid out live on the report's current data,
// and Save writing the template back to its ".rtm" file.

#include "platform/report/template.h"
#include "platform/ui/widgets/dialog.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

class Designer;
class Report;
class Viewer;

class DesignerWindow : public ui::Dialog {
    Q_OBJECT
public:
    explicit DesignerWindow(Designer& designer, QWidget* parent = nullptr);
    ~DesignerWindow() override;

    const Template& templ() const { return t_; }
    bool modified() const { return modified_; }
    // Chooses an element in the tree by its name; false when there is none.
    bool selectElement(const QString& name);
    Element* currentElement();
    // The band chosen, or the band of the chosen element.
    Band* currentBand();
    // The group of the chosen band, when it is a group header or footer.
    Group* currentGroup();

    // Writes the template to the report's file; false (after telling the
    // user) when it could not be written.
    bool save();

    QTreeWidget* tvwBands = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtText = nullptr;
    QLineEdit* edtPipeline = nullptr;
    QLineEdit* edtField = nullptr;
    QLineEdit* edtFormat = nullptr;
    QDoubleSpinBox* spnLeft = nullptr;
    QDoubleSpinBox* spnTop = nullptr;
    QDoubleSpinBox* spnWidth = nullptr;
    QDoubleSpinBox* spnHeight = nullptr;
    QFontComboBox* cboFont = nullptr;
    QDoubleSpinBox* spnFontSize = nullptr;
    QCheckBox* chkBold = nullptr;
    QCheckBox* chkItalic = nullptr;
    QComboBox* cboAlign = nullptr;
    // Of the chosen element, or of the chosen band when a band is chosen.
    QLineEdit* edtCondition = nullptr;
    QLabel* lblConditionError = nullptr;
    // Of the chosen band (its group's, for a group header or footer).
    QCheckBox* chkNewPage = nullptr;
    QLineEdit* edtNewPageWhen = nullptr;  // the condition of the new page
    QCheckBox* chkResetPageNumber = nullptr;
    QCheckBox* chkKeepTogether = nullptr;
    QComboBox* cboNewType = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    Viewer* vwrPreview = nullptr;
    QLabel* lblPreview = nullptr;

    // Adds an element of the chosen type to the band chosen in the tree (or
    // the band of the chosen element); deletes the chosen element.
    void addElement();
    void deleteElement();

    // Close: asks to save unsaved changes first.
    void reject() override;

private:
    void buildTree();
    void showProperties();
    void propertiesChanged();
    void conditionChanged();
    void pageControlsChanged();
    void refreshPreview();
    QString itemText(const Element& e) const;
    std::pair<int, int> positionOf(QTreeWidgetItem* item) const;  // band, element (-1: a band)

    Designer& designer_;
    Report& report_;
    Template t_;
    bool modified_ = false;
    bool loading_ = false;
};

// Registers the window as the one Designer::showModal() opens.
void installDesignerWindow();

}  // namespace report
