/*
 * A modal editor for a report's template: a tree of bands and their elements on the left, a form
 * for the selected item's properties below it, and a preview of the first printed page on the
 * right. Edits go into t_, a copy of the report's template, and each edit re-runs the preview by
 * lending that copy to the report for one page. Tree items carry band and element indices into
 * t_.body.bands, so every change to those lists rebuilds the tree. loading_ keeps the form's own
 * signals from writing back while showProperties fills it. Save writes the copy to the report's
 * template file and hands it to the report; Close offers to save unsaved edits.
 */
#include "platform/report/widgets/designerwindow.h"

#include "platform/report/designer.h"
#include "platform/report/report.h"
#include "platform/report/widgets/viewer.h"
#include "platform/ui/prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {

namespace {

// Keeps the first page and stops the run there.
class FirstPageDevice : public Device {
public:
    // Holds a reference to the caller's list, which must outlive the device.
    explicit FirstPageDevice(PageList& list) : list_(list) {}
    // The list takes the template's page setup, so the preview shows the page size being edited.
    void begin(const Template& t, int) override { list_.setPageSetup(t.page); }
    void addPage(const Page& page) override { list_.append(page); }
    // Turns true as soon as the list holds one page, which is what limits the run to the first
    // page.
    bool cancelled() const override { return list_.pageCount() > 0; }

private:
    PageList& list_;
};

// Band rows read as the band type's name, followed by ": " and the group name for bands that
// belong to a group.
QString bandLabel(const Band& b)
{
    return b.group.isEmpty() ? bandTypeName(b.type) : bandTypeName(b.type) + QStringLiteral(": ") + b.group;
}

// A millimetre field for positions and sizes: 0 to 1000 mm, one decimal, stepping by 0.5 mm.
QDoubleSpinBox* mmBox(QWidget* parent, const QString& name)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setDecimals(1);
    s->setRange(0, 1000);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
}

// The element types the Add combo offers, in this order; a sub-report is not among them, so it
// cannot be added here.
const ElementType kAddable[] = {ElementType::Text, ElementType::Field, ElementType::Calc, ElementType::System,
                                ElementType::Line, ElementType::Box, ElementType::Image, ElementType::Chart};

}  // namespace

// report_ is the designer's report and t_ starts as a copy of its template; the report keeps its
// own template until save.
DesignerWindow::DesignerWindow(Designer& designer, QWidget* parent)
    : ui::Dialog(parent), designer_(designer), report_(*designer.report()), t_(designer.report()->templ())
{
    setObjectName(QStringLiteral("ppDesigner"));
    // An empty caption falls back to "Report Designer".
    setWindowTitle(designer.caption().isEmpty() ? QStringLiteral("Report Designer") : designer.caption());
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    tvwBands = new QTreeWidget(left);
    tvwBands->setObjectName(QStringLiteral("tvwBands"));
    tvwBands->setHeaderLabels({QStringLiteral("Bands and Elements")});
    leftLayout->addWidget(tvwBands, 1);
    auto* addRow = new QHBoxLayout;
    cboNewType = new QComboBox(left);
    cboNewType->setObjectName(QStringLiteral("cboNewType"));
    for (ElementType type : kAddable) cboNewType->addItem(elementTypeName(type), int(type));
    cmdAdd = new QPushButton(QStringLiteral("&Add"), left);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), left);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    addRow->addWidget(cboNewType, 1);
    addRow->addWidget(cmdAdd);
    addRow->addWidget(cmdDelete);
    leftLayout->addLayout(addRow);

    auto* props = new QWidget(left);
    auto* form = new QFormLayout(props);
    form->setContentsMargins(0, 6, 0, 0);
    edtName = new QLineEdit(props);
    edtName->setObjectName(QStringLiteral("edtName"));
    // Names are set only by addElement, so the field shows the name but cannot change it.
    edtName->setReadOnly(true);
    edtText = new QLineEdit(props);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtPipeline = new QLineEdit(props);
    edtPipeline->setObjectName(QStringLiteral("edtPipeline"));
    edtField = new QLineEdit(props);
    edtField->setObjectName(QStringLiteral("edtField"));
    edtFormat = new QLineEdit(props);
    edtFormat->setObjectName(QStringLiteral("edtFormat"));
    spnLeft = mmBox(props, QStringLiteral("spnLeft"));
    spnTop = mmBox(props, QStringLiteral("spnTop"));
    spnWidth = mmBox(props, QStringLiteral("spnWidth"));
    spnHeight = mmBox(props, QStringLiteral("spnHeight"));
    cboFont = new QFontComboBox(props);
    cboFont->setObjectName(QStringLiteral("cboFont"));
    spnFontSize = new QDoubleSpinBox(props);
    spnFontSize->setObjectName(QStringLiteral("spnFontSize"));
    spnFontSize->setRange(4, 72);
    spnFontSize->setDecimals(1);
    chkBold = new QCheckBox(QStringLiteral("Bold"), props);
    chkBold->setObjectName(QStringLiteral("chkBold"));
    chkItalic = new QCheckBox(QStringLiteral("Italic"), props);
    chkItalic->setObjectName(QStringLiteral("chkItalic"));
    cboAlign = new QComboBox(props);
    cboAlign->setObjectName(QStringLiteral("cboAlign"));
    cboAlign->addItem(QStringLiteral("Left"), int(Align::Left));
    cboAlign->addItem(QStringLiteral("Center"), int(Align::Center));
    cboAlign->addItem(QStringLiteral("Right"), int(Align::Right));
    form->addRow(QStringLiteral("Name"), edtName);
    form->addRow(QStringLiteral("Text"), edtText);
    form->addRow(QStringLiteral("Pipeline"), edtPipeline);
    form->addRow(QStringLiteral("Field"), edtField);
    form->addRow(QStringLiteral("Format"), edtFormat);
    auto* pos = new QHBoxLayout;
    pos->addWidget(spnLeft);
    pos->addWidget(spnTop);
    form->addRow(QStringLiteral("Left, Top"), pos);
    auto* size = new QHBoxLayout;
    size->addWidget(spnWidth);
    size->addWidget(spnHeight);
    form->addRow(QStringLiteral("Width, Height"), size);
    form->addRow(QStringLiteral("Font"), cboFont);
    auto* style = new QHBoxLayout;
    style->addWidget(spnFontSize);
    style->addWidget(chkBold);
    style->addWidget(chkItalic);
    form->addRow(QStringLiteral("Size"), style);
    form->addRow(QStringLiteral("Alignment"), cboAlign);
    edtCondition = new QLineEdit(props);
    edtCondition->setObjectName(QStringLiteral("edtCondition"));
    edtCondition->setPlaceholderText(QStringLiteral("always, or e.g. pDbrepctrl.bool1 = true"));
    lblConditionError = new QLabel(props);
    lblConditionError->setObjectName(QStringLiteral("lblConditionError"));
    lblConditionError->setStyleSheet(QStringLiteral("color: #b00000"));
    lblConditionError->setWordWrap(true);
    form->addRow(QStringLiteral("Print When"), edtCondition);
    form->addRow(QString(), lblConditionError);
    chkNewPage = new QCheckBox(QStringLiteral("New page for each value"), props);
    chkNewPage->setObjectName(QStringLiteral("chkNewPage"));
    edtNewPageWhen = new QLineEdit(props);
    edtNewPageWhen->setObjectName(QStringLiteral("edtNewPageWhen"));
    edtNewPageWhen->setPlaceholderText(QStringLiteral("new page always, or only when e.g. pDbrepctrl.bool2"));
    chkResetPageNumber = new QCheckBox(QStringLiteral("Count pages per value"), props);
    chkResetPageNumber->setObjectName(QStringLiteral("chkResetPageNumber"));
    chkKeepTogether = new QCheckBox(QStringLiteral("Keep last row with group footer"), props);
    chkKeepTogether->setObjectName(QStringLiteral("chkKeepTogether"));
    auto* pageControls = new QVBoxLayout;
    pageControls->addWidget(chkNewPage);
    pageControls->addWidget(edtNewPageWhen);
    pageControls->addWidget(chkResetPageNumber);
    pageControls->addWidget(chkKeepTogether);
    form->addRow(QStringLiteral("Band"), pageControls);
    leftLayout->addWidget(props);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    lblPreview = new QLabel(QStringLiteral("First page"), right);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    vwrPreview = new Viewer(right);
    vwrPreview->setObjectName(QStringLiteral("vwrPreview"));
    vwrPreview->setZoomSetting(ZoomSetting::WholePage);
    rightLayout->addWidget(lblPreview);
    rightLayout->addWidget(vwrPreview, 1);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // What is typed or pasted stops where the template reader's bounds do,
    // so a saved template is always one the reader takes.
    cboFont->lineEdit()->setMaxLength(int(kMaxNameLength));
    for (QLineEdit* e : {edtPipeline, edtField, edtFormat}) e->setMaxLength(int(kMaxNameLength));
    edtText->setMaxLength(int(kMaxTextLength));
    for (QLineEdit* e : {edtCondition, edtNewPageWhen}) e->setMaxLength(int(kMaxConditionLength));

    // textEdited fires only on the user's typing, but valueChanged, toggled and the combo signals
    // also fire when showProperties sets a value; loading_ is what keeps those from writing the
    // form back into the element.
    connect(tvwBands, &QTreeWidget::currentItemChanged, this, [this] { showProperties(); });
    for (QLineEdit* e : {edtText, edtPipeline, edtField, edtFormat}) {
        connect(e, &QLineEdit::textEdited, this, [this] { propertiesChanged(); });
    }
    for (QDoubleSpinBox* s : {spnLeft, spnTop, spnWidth, spnHeight, spnFontSize}) {
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { propertiesChanged(); });
    }
    connect(cboFont, &QFontComboBox::currentFontChanged, this, [this] { propertiesChanged(); });
    connect(chkBold, &QCheckBox::toggled, this, [this] { propertiesChanged(); });
    connect(chkItalic, &QCheckBox::toggled, this, [this] { propertiesChanged(); });
    connect(cboAlign, &QComboBox::currentIndexChanged, this, [this] { propertiesChanged(); });
    // The condition field and the new-page field each go to their own handler, since a failed
    // parse there must leave the old condition in place.
    connect(edtCondition, &QLineEdit::textEdited, this, [this] { conditionChanged(); });
    connect(edtNewPageWhen, &QLineEdit::textEdited, this, [this] { pageControlsChanged(); });
    for (QCheckBox* c : {chkNewPage, chkResetPageNumber, chkKeepTogether}) {
        connect(c, &QCheckBox::toggled, this, [this] { pageControlsChanged(); });
    }
    connect(cmdAdd, &QPushButton::clicked, this, [this] { addElement(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { deleteElement(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { reject(); });

    resize(1100, 720);
    // Nothing is selected after the tree is built, so showProperties starts with the element
    // fields disabled and the band controls off.
    buildTree();
    showProperties();
    refreshPreview();
}

DesignerWindow::~DesignerWindow() = default;

// For example, a field element named Field1 over "amount" reads "Field1 (type name) [amount]"; a
// text element also shows its text in quotes.
QString DesignerWindow::itemText(const Element& e) const
{
    QString t = e.name + QStringLiteral(" (") + elementTypeName(e.type) + QLatin1Char(')');
    if (e.type == ElementType::Text && !e.text.isEmpty()) t += QStringLiteral(" \"") + e.text + QLatin1Char('"');
    if (!e.field.isEmpty()) t += QStringLiteral(" [") + e.field + QLatin1Char(']');
    return t;
}

// Each item stores its band index under UserRole and its element index under UserRole + 1, with -1
// marking a band row. Clearing the tree drops the current item, so callers that want a selection
// set it again afterwards.
void DesignerWindow::buildTree()
{
    tvwBands->clear();
    for (int b = 0; b < int(t_.body.bands.size()); ++b) {
        const Band& band = t_.body.bands[b];
        auto* bandItem = new QTreeWidgetItem(tvwBands, {bandLabel(band)});
        bandItem->setData(0, Qt::UserRole, b);
        bandItem->setData(0, Qt::UserRole + 1, -1);
        for (int e = 0; e < int(band.elements.size()); ++e) {
            auto* item = new QTreeWidgetItem(bandItem, {itemText(band.elements[e])});
            item->setData(0, Qt::UserRole, b);
            item->setData(0, Qt::UserRole + 1, e);
        }
    }
    tvwBands->expandAll();
}

std::pair<int, int> DesignerWindow::positionOf(QTreeWidgetItem* item) const
{
    // No current item gives {-1, -1}, which every caller reads as nothing selected.
    if (!item) return {-1, -1};
    return {item->data(0, Qt::UserRole).toInt(), item->data(0, Qt::UserRole + 1).toInt()};
}

Element* DesignerWindow::currentElement()
{
    // The stored indices stay valid only while the tree matches t_, which is why every insert or
    // erase in the lists is followed by buildTree.
    const auto [b, e] = positionOf(tvwBands->currentItem());
    // A band row has element index -1, so it selects no element.
    if (b < 0 || e < 0) return nullptr;
    return &t_.body.bands[b].elements[e];
}

Band* DesignerWindow::currentBand()
{
    // An element row yields the band that holds it, so band controls stay available while an
    // element is selected.
    const int b = positionOf(tvwBands->currentItem()).first;
    return b < 0 ? nullptr : &t_.body.bands[b];
}

Group* DesignerWindow::currentGroup()
{
    Band* band = currentBand();
    // A band without a group name, or whose name matches no group exactly (letter case counts),
    // gives nullptr and leaves the page controls disabled.
    if (!band || band->group.isEmpty()) return nullptr;
    for (Group& g : t_.body.groups) {
        if (g.name == band->group) return &g;
    }
    return nullptr;
}

// Finds the first element, in tree order, whose name matches ignoring letter case; false when none
// does.
bool DesignerWindow::selectElement(const QString& name)
{
    for (int i = 0; i < tvwBands->topLevelItemCount(); ++i) {
        QTreeWidgetItem* band = tvwBands->topLevelItem(i);
        for (int j = 0; j < band->childCount(); ++j) {
            const auto [b, e] = positionOf(band->child(j));
            if (t_.body.bands[b].elements[e].name.compare(name, Qt::CaseInsensitive) == 0) {
                tvwBands->setCurrentItem(band->child(j));
                return true;
            }
        }
    }
    return false;
}

void DesignerWindow::showProperties()
{
    // Set while the widgets are filled, so their change signals do not write these values back
    // into the element.
    loading_ = true;
    Element* el = currentElement();
    const bool on = el != nullptr;
    // edtName is left out of this list: it stays enabled but read-only, and is cleared when no
    // element is selected.
    for (QWidget* w : std::initializer_list<QWidget*>{edtText, edtPipeline, edtField, edtFormat, spnLeft, spnTop, spnWidth,
                                                      spnHeight, cboFont, spnFontSize, chkBold, chkItalic, cboAlign,
                                                      cmdDelete}) {
        w->setEnabled(on);
    }
    if (el) {
        edtName->setText(el->name);
        edtText->setText(el->text);
        // Only static text elements carry a text of their own, so the field is switched off for
        // every other type.
        edtText->setEnabled(el->type == ElementType::Text);
        edtPipeline->setText(el->pipeline);
        edtField->setText(el->field);
        edtFormat->setText(el->format);
        spnLeft->setValue(el->x);
        spnTop->setValue(el->y);
        spnWidth->setValue(el->width);
        spnHeight->setValue(el->height);
        // Only the family goes into the font combo; size, bold and italic have their own widgets.
        cboFont->setCurrentFont(QFont(el->font.family));
        spnFontSize->setValue(el->font.size);
        chkBold->setChecked(el->font.bold);
        chkItalic->setChecked(el->font.italic);
        // findData maps the stored Align value to its combo row, since rows are matched by data
        // and not by position.
        cboAlign->setCurrentIndex(cboAlign->findData(int(el->align)));
    } else {
        // With no element, the spin boxes, font and style widgets keep their last values but are
        // disabled.
        for (QLineEdit* e : {edtName, edtText, edtPipeline, edtField, edtFormat}) e->clear();
    }
    const Band* band = currentBand();
    const Group* group = currentGroup();
    edtCondition->setEnabled(band != nullptr);
    // The condition field edits the selected element's condition, or the band's when a band row is
    // selected.
    edtCondition->setText(el ? el->condition.text() : band ? band->condition.text() : QString());
    lblConditionError->clear();
    // The page controls follow the group of the selected band, so an element row shows its band's
    // group settings; new-page condition and page reset are editable only while newPage is on.
    chkNewPage->setEnabled(group != nullptr);
    chkNewPage->setChecked(group && group->newPage);
    edtNewPageWhen->setEnabled(group && group->newPage);
    edtNewPageWhen->setText(group ? group->newPageCondition.text() : QString());
    chkResetPageNumber->setEnabled(group && group->newPage);
    chkResetPageNumber->setChecked(group && group->resetPageNumber);
    // keepTogether is offered only on detail bands.
    chkKeepTogether->setEnabled(band && band->type == BandType::Detail);
    chkKeepTogether->setChecked(band && band->keepTogether);
    loading_ = false;
}

void DesignerWindow::conditionChanged()
{
    if (loading_) return;
    Band* band = currentBand();
    if (!band) return;
    // Condition::parse throws TemplateError for text it cannot read; the message shows under the
    // field.
    Condition c;
    try {
        c = Condition::parse(edtCondition->text());
    } catch (const TemplateError& e) {
        // Kept as it was until the text reads as a condition.
        lblConditionError->setText(QString::fromUtf8(e.what()));
        return;
    }
    lblConditionError->clear();
    // The same rule as showProperties: an element row sets the element's condition, a band row the
    // band's.
    if (Element* el = currentElement()) {
        el->condition = c;
    } else {
        band->condition = c;
    }
    modified_ = true;
    refreshPreview();
}

void DesignerWindow::pageControlsChanged()
{
    if (loading_) return;
    Band* band = currentBand();
    if (!band) return;
    // A group's new-page condition that fails to parse keeps its old value, yet the check boxes
    // below are still applied.
    if (Group* group = currentGroup()) {
        try {
            group->newPageCondition = Condition::parse(edtNewPageWhen->text());
            lblConditionError->clear();
        } catch (const TemplateError& e) {
            // Kept as it was until the text reads as a condition.
            lblConditionError->setText(QString::fromUtf8(e.what()));
        }
        group->newPage = chkNewPage->isChecked();
        // A count of its own needs the value's own pages.
        group->resetPageNumber = group->newPage && chkResetPageNumber->isChecked();
        // loading_ keeps setChecked from firing toggled back into this handler while the dependent
        // widgets are brought in line.
        loading_ = true;
        chkResetPageNumber->setEnabled(group->newPage);
        chkResetPageNumber->setChecked(group->resetPageNumber);
        edtNewPageWhen->setEnabled(group->newPage);
        loading_ = false;
    }
    // Only a detail band takes keepTogether from its box, so the flag on other band types is left
    // as the template gave it.
    if (band->type == BandType::Detail) band->keepTogether = chkKeepTogether->isChecked();
    modified_ = true;
    refreshPreview();
}

void DesignerWindow::propertiesChanged()
{
    if (loading_) return;
    Element* el = currentElement();
    if (!el) return;
    // Every field of the form is written back on any single change; only text elements take the
    // text field.
    if (el->type == ElementType::Text) el->text = edtText->text();
    // Pipeline and field names are trimmed of surrounding spaces; text and format are kept as
    // typed.
    el->pipeline = edtPipeline->text().trimmed();
    el->field = edtField->text().trimmed();
    el->format = edtFormat->text();
    el->x = spnLeft->value();
    el->y = spnTop->value();
    el->width = spnWidth->value();
    el->height = spnHeight->value();
    el->font.family = cboFont->currentFont().family();
    el->font.size = spnFontSize->value();
    el->font.bold = chkBold->isChecked();
    el->font.italic = chkItalic->isChecked();
    el->align = static_cast<Align>(cboAlign->currentData().toInt());
    // Only the label changes, as no element moved, so the tree is updated in place and the
    // selection stays.
    tvwBands->currentItem()->setText(0, itemText(*el));
    modified_ = true;
    refreshPreview();
}

void DesignerWindow::addElement()
{
    // A band row or an element row adds to that band; with nothing selected the element goes into
    // the first band, and with no bands nothing is added.
    auto [b, e] = positionOf(tvwBands->currentItem());
    if (b < 0) {
        if (t_.body.bands.empty()) return;
        b = 0;
    }
    Band& band = t_.body.bands[b];
    Element el;
    el.type = static_cast<ElementType>(cboNewType->currentData().toInt());
    // A name not used yet in the template.
    const QString base = elementTypeName(el.type);
    // Takes the type name plus the smallest unused number, compared ignoring letter case across
    // every band of the body: with Text1 and Text2 present the new one is Text3, and once Text1 is
    // deleted the next is Text1 again.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        bool used = false;
        for (const Band& bb : t_.body.bands) {
            for (const Element& x : bb.elements) used = used || x.name.compare(name, Qt::CaseInsensitive) == 0;
        }
        if (!used) {
            el.name = name;
            break;
        }
    }
    // New elements take the template's default font.
    el.font = t_.font;
    // A line is 40 mm wide and 0 high, so horizontal; a chart is 80 mm wide and as high as its
    // band; anything else is 30 mm wide and at most 5 mm high, e.g. 3 mm in a 3 mm band.
    el.width = el.type == ElementType::Line ? 40 : el.type == ElementType::Chart ? 80 : 30;
    el.height = el.type == ElementType::Line ? 0 : el.type == ElementType::Chart ? band.height : std::min(5.0, band.height);
    if (el.type == ElementType::Text) el.text = QStringLiteral("Text");
    if (el.type == ElementType::System) el.value = QStringLiteral("page");
    // A chart shows the series of its name until a pipeline and field are
    // given.
    if (el.type == ElementType::Chart) el.series = el.name;
    band.elements.push_back(el);
    modified_ = true;
    // Rebuilding clears the selection, so the new element is found again by its unique name and
    // selected.
    buildTree();
    selectElement(el.name);
    refreshPreview();
}

void DesignerWindow::deleteElement()
{
    const auto [b, e] = positionOf(tvwBands->currentItem());
    // A band row or no selection deletes nothing; bands themselves are never removed here.
    if (b < 0 || e < 0) return;
    auto& list = t_.body.bands[b].elements;
    list.erase(list.begin() + e);
    modified_ = true;
    // The indices of later elements in the band have shifted, so the tree is rebuilt;
    // showProperties then reflects the empty selection.
    buildTree();
    showProperties();
    refreshPreview();
}

void DesignerWindow::refreshPreview()
{
    // The first page on the report's current data, as the engine lays it out.
    PageList pages;
    pages.setPageSetup(t_.page);
    // The report's own template is set aside and restored after the run, so it still holds the
    // saved template until save.
    const Template saved = report_.templ();
    report_.setTemplate(t_);
    QString problem;
    try {
        FirstPageDevice device(pages);
        report_.printTo(device);
    } catch (const std::exception& ex) {
        problem = QString::fromUtf8(ex.what());
    }
    report_.setTemplate(saved);
    vwrPreview->setPages(pages);
    lblPreview->setText(problem.isEmpty() ? QStringLiteral("First page") : QStringLiteral("First page: ") + problem);
}

bool DesignerWindow::save()
{
    const QString file = report_.templateFileName();
    try {
        // An empty file name goes through the same error message as a failed write.
        if (file.isEmpty()) throw TemplateError("The report has no template file");
        saveTemplateFile(t_, file);
    } catch (const std::exception& ex) {
        ui::showError(QStringLiteral("The report format could not be saved.\n") + QString::fromUtf8(ex.what()));
        return false;
    }
    // Only after a successful write does the report take the edited template, so later prints use
    // it.
    report_.setTemplate(t_);
    modified_ = false;
    return true;
}

// With unsaved edits, asks to save first. If saving fails the dialog stays open; answering no
// closes it and drops the edits, which lived only in t_.
void DesignerWindow::reject()
{
    if (modified_) {
        const QString name = QFileInfo(report_.templateFileName()).fileName();
        if (ui::askYesNo(QStringLiteral("Save the changes to ") + name + QStringLiteral("?"), true)) {
            if (!save()) return;
        }
    }
    QDialog::reject();
}

// Registers a factory that runs the designer as a modal dialog over the active window; the window
// lives on the stack until exec returns.
void installDesignerWindow()
{
    setDesignerWindow([](Designer& designer) {
        // The caller showed the hourglass while it loaded the template.
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        DesignerWindow window(designer, QApplication::activeWindow());
        window.exec();
    });
}

}  // namespace report
