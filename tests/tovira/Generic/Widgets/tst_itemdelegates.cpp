/*
 * Exercises item delegates for numbers, percentages, dates, well locations, limited text and check
 * boxes, plus two small widgets. Most tests put one cell into a standard item model, then call the
 * delegate directly in the order a view would: createEditor(), setEditorData(), a change of the
 * editor's text, setModelData(). They check that the editor fits the kind of cell and that the
 * stored value is changed only when it should be. The check box tests send mouse and key events
 * instead, through a real table view or straight to editorEvent().
 */
#include "CWellLocation.h"
#include "CheckBoxDelegate.h"
#include "CheckBoxWidget.h"
#include "CustomDataRole.h"
#include "DecimalNumberDelegate.h"
#include "FormatRule.h"
#include "MaxCharacterLimitDelegate.h"
#include "QDateTimeDelegate.h"
#include "QPercentValueDelegate.h"
#include "QWellLocationRenderingDelegate.h"
#include "SettingsWidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// Makes the protected initStyleOption() public, so the text and decoration side can be checked
// without painting.
class ProbeDecimalDelegate : public DecimalNumberDelegate
{
public:
    using DecimalNumberDelegate::DecimalNumberDelegate;
    using DecimalNumberDelegate::initStyleOption;
};

// A rule with its format set and the rest left at its defaults.
FormatRule ruleOf(FormatRule::Format format)
{
    FormatRule rule;
    rule.setFormat(format);
    return rule;
}

// A cell as the display-format proxy answers it: a rounded display text over the
// stored number, with the rule, precision and maximum of its column.
QStandardItem* numberCell(double stored, int precision, double maxValue)
{
    // The caller hands the item to a model with setItem(), which then owns it.
    auto* item = new QStandardItem;
    item->setData(stored, Qt::EditRole);
    item->setData(QVariant::fromValue(ruleOf(FormatRule::Decimal)), FormatRuleRole);
    item->setData(precision, PrecisionRole);
    item->setData(maxValue, MaxValueRole);
    return item;
}

// Display text rounded to two decimals, stored value under the edit role.
class RoundingModel : public QStandardItemModel
{
public:
    // QStandardItem keeps one value for the display and the edit role, so the two can differ only
    // by rounding here, on the way out. Values that are not doubles pass through unrounded.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole) {
            const QVariant stored = QStandardItemModel::data(index, Qt::EditRole);
            if (stored.typeId() == QMetaType::Double)
                return QString::number(stored.toDouble(), 'f', 2);
        }
        return QStandardItemModel::data(index, role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Counts writes made through the model, as a delegate makes them. Setting data on an item
        // directly goes past this method and is not counted.
        ++writes;
        return QStandardItemModel::setData(index, value, role);
    }
    int writes = 0;
};

// The text is taken by value because validate() wants a reference it may change. The editor must
// have a validator.
QValidator::State validate(const QLineEdit* edit, QString text)
{
    int pos = 0;
    return edit->validator()->validate(text, pos);
}

QMouseEvent mouseAt(QEvent::Type type, const QPoint& pos)
{
    // The one position serves as both local and global position, which is enough for a delegate
    // called without a window.
    return QMouseEvent(type, QPointF(pos), QPointF(pos), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
}

} // namespace

class TestItemDelegates : public QObject
{
    Q_OBJECT

private slots:
    void decimalPlainCell();
    void decimalValidatorBounds_data();
    void decimalValidatorBounds();
    void decimalEditsStoredValue();
    void decimalCommitsOnFinish();
    void decimalLocale();
    void decimalStyleOption();
    void percent();
    void dateTime_data();
    void dateTime();
    void wellLocation();
    void maxCharacters();
    void checkBoxClicks();
    void checkBoxDoubleClickTogglesOnce();
    void checkBoxHonoursFlags_data();
    void checkBoxHonoursFlags();
    void smallWidgets();
};

void TestItemDelegates::decimalPlainCell()
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem("Sample 7"));
    // The editors become children of this widget and are deleted with it.
    QWidget parent;
    DecimalNumberDelegate delegate;
    QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0));
    auto* edit = qobject_cast<QLineEdit*>(editor);
    QVERIFY(edit);
    // A cell without a format rule gets a plain text editor: up to 100 characters and no
    // validator.
    QCOMPARE(edit->maxLength(), 100);
    QVERIFY(!edit->validator());
    delegate.setEditorData(edit, model.index(0, 0));
    QCOMPARE(edit->text(), QStringLiteral("Sample 7"));
    edit->setText("Sample 8");
    delegate.setModelData(edit, &model, model.index(0, 0));
    QCOMPARE(model.item(0, 0)->text(), QStringLiteral("Sample 8"));

    // A text-format rule is no number either.
    model.item(0, 0)->setData(QVariant::fromValue(ruleOf(FormatRule::String)), FormatRuleRole);
    editor = delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0));
    QVERIFY(!qobject_cast<QLineEdit*>(editor)->validator());
}

void TestItemDelegates::decimalValidatorBounds_data()
{
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    // A maximum of -1 stands for no upper limit.
    QTest::newRow("no maximum, large") << -1.0 << "1000000" << int(QValidator::Acceptable);
    QTest::newRow("maximum 5, 4.5") << 5.0 << "4.5" << int(QValidator::Acceptable);
    // Over the maximum but Intermediate: 6 can be typed, yet it is not acceptable input and cannot
    // be confirmed.
    QTest::newRow("maximum 5, 6") << 5.0 << "6" << int(QValidator::Intermediate);
    // The lower bound is zero, so a minus sign is refused while typing.
    QTest::newRow("negative") << -1.0 << "-1" << int(QValidator::Invalid);
    // The cell's precision is 2, so a third decimal is Invalid at once.
    QTest::newRow("too many decimals") << -1.0 << "1.234" << int(QValidator::Invalid);
    // Comparisons with NaN are false, so a NaN maximum must be left out of the bounds rather than
    // used as one.
    QTest::newRow("NaN maximum ignored") << qQNaN() << "1000000" << int(QValidator::Acceptable);
}

void TestItemDelegates::decimalValidatorBounds()
{
    QFETCH(double, maxValue);
    QFETCH(QString, text);
    QFETCH(int, state);
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, numberCell(1.0, 2, maxValue));
    QWidget parent;
    DecimalNumberDelegate delegate;
    auto* edit
        = qobject_cast<QLineEdit*>(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
    QVERIFY(edit && edit->validator());
    QCOMPARE(int(validate(edit, text)), state);
}

void TestItemDelegates::decimalEditsStoredValue()
{
    RoundingModel model;
    model.setRowCount(1);
    model.setColumnCount(1);
    model.setItem(0, 0, numberCell(1.23456789, 4, -1.0));
    const QModelIndex index = model.index(0, 0);
    QCOMPARE(index.data().toString(), QStringLiteral("1.23"));
    model.writes = 0;

    QWidget parent;
    DecimalNumberDelegate delegate;
    auto* edit = qobject_cast<QLineEdit*>(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    delegate.setEditorData(edit, index);
    // The editor starts from the stored number rounded to the cell's precision of 4, not from the
    // display text 1.23, which would lose digits.
    QCOMPARE(edit->text(), QStringLiteral("1.2346"));
    QCOMPARE(edit->alignment(), Qt::AlignRight | Qt::AlignVCenter);

    // Leaving the editor unchanged keeps the full-precision value.
    delegate.setModelData(edit, &model, index);
    // The editor shows 1.2346, so writing its text back would replace 1.23456789 by the rounded
    // number. An untouched text must therefore cause no write at all.
    QCOMPARE(model.writes, 0);
    QCOMPARE(index.data(Qt::EditRole).toDouble(), 1.23456789);

    // Text that is no acceptable number is refused.
    edit->setText("abc");
    // setText() does not ask the validator, so the refusal has to come from setModelData() itself.
    delegate.setModelData(edit, &model, index);
    edit->setText("");
    delegate.setModelData(edit, &model, index);
    QCOMPARE(model.writes, 0);

    edit->setText("2.5");
    delegate.setModelData(edit, &model, index);
    QCOMPARE(model.writes, 1);
    // The text is converted before it is stored; a string in the cell would no longer count as a
    // number for code that checks the type.
    QCOMPARE(index.data(Qt::EditRole).typeId(), QMetaType::Double);
    QCOMPARE(index.data(Qt::EditRole).toDouble(), 2.5);

    // Without a precision role the delegate's edit precision applies.
    model.item(0, 0)->setData(QVariant(), PrecisionRole);
    delegate.setEditorData(edit, index);
    // The default edit format has six decimals, so 2.5 becomes 2.500000; with 'g' and three
    // digits, trailing zeros are dropped.
    QCOMPARE(edit->text(), QStringLiteral("2.500000"));
    delegate.setEditFormat('g', 3);
    delegate.setEditorData(edit, index);
    QCOMPARE(edit->text(), QStringLiteral("2.5"));
}

void TestItemDelegates::decimalCommitsOnFinish()
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, numberCell(3.0, 2, -1.0));
    QWidget parent;
    DecimalNumberDelegate delegate;
    auto* edit
        = qobject_cast<QLineEdit*>(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
    QSignalSpy commits(&delegate, &QAbstractItemDelegate::commitData);
    QSignalSpy closes(&delegate, &QAbstractItemDelegate::closeEditor);
    // A view stores the value on commitData and disposes of the editor on closeEditor, so the
    // commit has to come first. The counts of one also rule out a second commit for the same key
    // press.
    QList<QString> order;
    connect(&delegate, &QAbstractItemDelegate::commitData, [&] { order << "commit"; });
    connect(&delegate, &QAbstractItemDelegate::closeEditor, [&] { order << "close"; });
    edit->setText("4");
    // A line edit reports Return only for acceptable input, which "4" is under this cell's rule.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(commits.count(), 1);
    QCOMPARE(closes.count(), 1);
    QCOMPARE(commits.at(0).at(0).value<QWidget*>(), edit);
    QCOMPARE(order, (QList<QString> { "commit", "close" }));
}

void TestItemDelegates::decimalLocale()
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, numberCell(12345.5, 2, -1.0));
    QWidget parent;
    // The editor takes its locale from the parent, so numbers are written and read with a decimal
    // comma.
    parent.setLocale(QLocale(QLocale::German, QLocale::Germany));
    DecimalNumberDelegate delegate;
    auto* edit
        = qobject_cast<QLineEdit*>(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
    delegate.setEditorData(edit, model.index(0, 0));
    // No group separator: 12345,50 and not 12.345,50, so the text can be edited and read back
    // without one.
    QCOMPARE(edit->text(), QStringLiteral("12345,50"));
    edit->setText("7,25");
    delegate.setModelData(edit, &model, model.index(0, 0));
    QCOMPARE(model.index(0, 0).data(Qt::EditRole).toDouble(), 7.25);
}

void TestItemDelegates::decimalStyleOption()
{
    QStandardItemModel model(1, 3);
    auto* number = numberCell(1.5, 2, -1.0);
    // The display and edit roles share one value in QStandardItem, so the cell now holds the text
    // 1.50; its rule, precision and maximum stay.
    number->setData("1.50", Qt::DisplayRole);
    number->setData("pg/mL", UnitsRole);
    model.setItem(0, 0, number);
    auto* plain = new QStandardItem("n/a");
    plain->setData("ng/mL", UnitsRole);
    model.setItem(0, 1, plain);
    model.setItem(0, 2, new QStandardItem(""));
    model.item(0, 2)->setData("ng/mL", UnitsRole);

    ProbeDecimalDelegate withUnits(true);
    QStyleOptionViewItem option;
    withUnits.initStyleOption(&option, model.index(0, 0));
    // Units follow the text after a space, and for a number cell the decoration moves to the
    // right.
    QCOMPARE(option.text, QStringLiteral("1.50 pg/mL"));
    QCOMPARE(option.decorationPosition, QStyleOptionViewItem::Right);

    QStyleOptionViewItem plainOption;
    withUnits.initStyleOption(&plainOption, model.index(0, 1));
    // Text without a rule gets its units too, but the decoration stays on the left.
    QCOMPARE(plainOption.text, QStringLiteral("n/a ng/mL"));
    QCOMPARE(plainOption.decorationPosition, QStyleOptionViewItem::Left);

    QStyleOptionViewItem emptyOption;
    withUnits.initStyleOption(&emptyOption, model.index(0, 2));
    // An empty text gets no units, or an empty cell would show a bare "ng/mL".
    QCOMPARE(emptyOption.text, QString());

    ProbeDecimalDelegate withoutUnits(false);
    QStyleOptionViewItem bare;
    withoutUnits.initStyleOption(&bare, model.index(0, 0));
    QCOMPARE(bare.text, QStringLiteral("1.50"));
}

void TestItemDelegates::percent()
{
    QPercentValueDelegate delegate;
    // The stored value is a fraction: 0.5 times 100, with three decimals by default. A value that
    // is not a number is shown as it is.
    QCOMPARE(delegate.displayText(0.5, QLocale::c()), QStringLiteral("50.000%"));
    QCOMPARE(delegate.displayText(QStringLiteral("n/a"), QLocale::c()), QStringLiteral("n/a"));

    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem);
    model.item(0, 0)->setData(0.5, Qt::DisplayRole);
    const QModelIndex index = model.index(0, 0);
    QWidget parent;
    // Fixes the decimal point for the editor, so "12.5" is read the same under any system locale.
    parent.setLocale(QLocale::c());
    auto* edit = qobject_cast<QLineEdit*>(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    QVERIFY(edit && edit->validator());
    delegate.setEditorData(edit, index);
    // The editor shows the percentage without sign or trailing zeros, and 12.5 typed here is
    // divided by 100 again and stored as 0.125.
    QCOMPARE(edit->text(), QStringLiteral("50"));

    QSignalSpy changed(&model, &QStandardItemModel::dataChanged);
    delegate.setModelData(edit, &model, index);
    QCOMPARE(changed.count(), 0);
    edit->setText("12.5");
    delegate.setModelData(edit, &model, index);
    QCOMPARE(index.data().toDouble(), 0.125);
    delegate.setEditorData(edit, index);
    QCOMPARE(edit->text(), QStringLiteral("12.5"));

    QStyleOptionViewItem option;
    option.rect = QRect(3, 4, 50, 20);
    delegate.updateEditorGeometry(edit, option, index);
    // The editor fills exactly the rectangle given for the cell.
    QCOMPARE(edit->geometry(), option.rect);

    delegate.setDisplayFormat('g', 6);
    QCOMPARE(delegate.displayText(0.125, QLocale::c()), QStringLiteral("12.5%"));

    // A text cell gets the base editor.
    model.setItem(0, 0, new QStandardItem("none"));
    QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0));
    QVERIFY(!qobject_cast<QLineEdit*>(editor)->validator());
}

void TestItemDelegates::dateTime_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("spec");
    QTest::addColumn<QString>("expected");
    const QDateTime epochUtc(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime noonUtc(QDate(2024, 3, 5), QTime(12, 30, 15), Qt::UTC);
    // An unsigned number is taken as seconds since 1970, so 0 is midnight on 1 January 1970 in
    // UTC.
    QTest::newRow("seconds 0, UTC") << QVariant(0u) << int(Qt::UTC) << epochUtc.toString(Qt::TextDate);
    // The same moment goes in as local time and has to come out as 12:30:15 UTC, whatever the time
    // zone of the machine.
    QTest::newRow("date time to UTC")
        << QVariant(noonUtc.toLocalTime()) << int(Qt::UTC) << noonUtc.toString(Qt::TextDate);
    QTest::newRow("date time to local")
        << QVariant(noonUtc) << int(Qt::LocalTime) << noonUtc.toLocalTime().toString(Qt::TextDate);
    // For a spec other than UTC or local time, the value is shown in the one it already has.
    QTest::newRow("offset spec leaves it")
        << QVariant(noonUtc) << int(Qt::OffsetFromUTC) << noonUtc.toString(Qt::TextDate);
    QTest::newRow("text") << QVariant(QStringLiteral("never")) << int(Qt::UTC) << "never";
}

void TestItemDelegates::dateTime()
{
    QFETCH(QVariant, value);
    QFETCH(int, spec);
    QFETCH(QString, expected);
    QDateTimeDelegate delegate;
    // The UTC rows skip this call, so they also check that UTC is the default.
    if (spec != Qt::UTC)
        delegate.setTimeSpec(Qt::TimeSpec(spec));
    QCOMPARE(delegate.displayText(value, QLocale::c()), expected);
}

void TestItemDelegates::wellLocation()
{
    QWellLocationRenderingDelegate delegate;
    // Row and column count from zero: row 1 is B and column 2 is shown as 3. At the far corner of
    // a 384-well plate, row 15 is P and column 23 is 24.
    QCOMPARE(
        delegate.displayText(QVariant::fromValue(CWellLocation(1, 2)), QLocale::c()), QStringLiteral("B3"));
    QCOMPARE(delegate.displayText(QVariant::fromValue(CWellLocation(15, 23)), QLocale::c()),
        QStringLiteral("P24"));
    QCOMPARE(delegate.displayText(QStringLiteral("free text"), QLocale::c()), QStringLiteral("free text"));

    QStandardItemModel model(1, 2);
    model.setItem(0, 0, new QStandardItem("A1"));
    model.setItem(0, 1, new QStandardItem);
    model.item(0, 1)->setData(2.5, Qt::EditRole);
    QWidget parent;
    auto* edit
        = qobject_cast<QLineEdit*>(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
    QVERIFY(edit);
    QCOMPARE(edit->maxLength(), 100);
    auto* spin = qobject_cast<QDoubleSpinBox*>(
        delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 1)));
    QVERIFY(spin);
    // Qt's spin box has two decimals by default, which would cut a value such as 2.125; the
    // delegate raises it to three.
    QCOMPARE(spin->decimals(), 3);
}

void TestItemDelegates::maxCharacters()
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem("x"));
    MaxCharacterLimitDelegate delegate;
    QWidget parent;
    auto* edit
        = qobject_cast<QLineEdit*>(delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 0)));
    QVERIFY(edit);
    // The editor itself enforces the limit: typing stops at 100 characters.
    QCOMPARE(edit->maxLength(), 100);
}

static QStandardItem* checkCell(Qt::CheckState state)
{
    auto* item = new QStandardItem;
    // Sets the user-checkable flag, which the delegate looks at before it toggles.
    item->setCheckable(true);
    item->setCheckState(state);
    return item;
}

void TestItemDelegates::checkBoxClicks()
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, checkCell(Qt::Unchecked));
    QTableView view;
    view.setModel(&model);
    auto* delegate = new CheckBoxDelegate(&view);
    view.setItemDelegate(delegate);
    // Wide enough to leave room beside the box for the click that must not toggle.
    view.setColumnWidth(0, 120);
    view.show();
    // The view needs its final layout before the cell's rectangle is read.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QRect cell = view.visualRect(model.index(0, 0));
    QStyleOptionViewItem option;
    option.rect = cell;
    const QRect box = CheckBoxDelegate::checkBoxRect(option);
    // The rectangle is worked out from the cell's rectangle alone. It must be narrower than the
    // cell and centred in it, with one pixel allowed for rounding.
    QVERIFY(box.width() > 0 && box.width() < cell.width());
    QVERIFY(qAbs(box.center().x() - cell.center().x()) <= 1);

    // visualRect() gives viewport coordinates, so the clicks go to the viewport and not to the
    // view.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QCOMPARE(model.item(0, 0)->checkState(), Qt::Checked);
    // Beside the box, in the same cell: no toggle.
    QTest::mouseClick(
        view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 3, cell.center().y()));
    QCOMPARE(model.item(0, 0)->checkState(), Qt::Checked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QCOMPARE(model.item(0, 0)->checkState(), Qt::Unchecked);

    // A key handed to the delegate toggles too.
    view.setCurrentIndex(model.index(0, 0));
    // The view passes the key on to the delegate for the current cell, so a current index has to
    // be set first.
    QTest::keyClick(&view, Qt::Key_Space);
    QCOMPARE(model.item(0, 0)->checkState(), Qt::Checked);

    // A partially checked cell becomes checked.
    model.item(0, 0)->setCheckState(Qt::PartiallyChecked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QCOMPARE(model.item(0, 0)->checkState(), Qt::Checked);
}

void TestItemDelegates::checkBoxDoubleClickTogglesOnce()
{
    // The events of a double click as a view hands them on.
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, checkCell(Qt::Unchecked));
    CheckBoxDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 20);
    const QPoint inside = CheckBoxDelegate::checkBoxRect(option).center();
    const QModelIndex index = model.index(0, 0);

    QMouseEvent press = mouseAt(QEvent::MouseButtonPress, inside);
    QMouseEvent release = mouseAt(QEvent::MouseButtonRelease, inside);
    QMouseEvent doubleClick = mouseAt(QEvent::MouseButtonDblClick, inside);
    // The first press toggles to Checked. The double click is consumed but must not toggle, since
    // a second toggle would end at Unchecked. Releases are not consumed.
    QVERIFY(delegate.editorEvent(&press, &model, option, index));
    QVERIFY(!delegate.editorEvent(&release, &model, option, index));
    QVERIFY(delegate.editorEvent(&doubleClick, &model, option, index));
    QVERIFY(!delegate.editorEvent(&release, &model, option, index));
    QCOMPARE(model.item(0, 0)->checkState(), Qt::Checked);

    QMouseEvent outside = mouseAt(QEvent::MouseButtonDblClick, QPoint(2, 10));
    // (2, 10) lies in the cell but left of the centred box, so the event is left for others to
    // handle.
    QVERIFY(!delegate.editorEvent(&outside, &model, option, index));
}

void TestItemDelegates::checkBoxHonoursFlags_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("checkable and enabled") << true << true << true;
    // Each flag on its own is enough to block toggling; both have to be set.
    QTest::newRow("not user-checkable") << false << true << false;
    QTest::newRow("disabled") << true << false << false;
}

void TestItemDelegates::checkBoxHonoursFlags()
{
    QFETCH(bool, checkable);
    QFETCH(bool, enabled);
    QFETCH(bool, toggles);
    QStandardItemModel model(1, 1);
    auto* item = checkCell(Qt::Unchecked);
    if (!checkable)
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    item->setEnabled(enabled);
    model.setItem(0, 0, item);
    CheckBoxDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 20);
    QMouseEvent press = mouseAt(QEvent::MouseButtonPress, CheckBoxDelegate::checkBoxRect(option).center());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    // The return value tells whether the event was used, so it has to match whether the state
    // changed.
    QCOMPARE(delegate.editorEvent(&press, &model, option, model.index(0, 0)), toggles);
    QCOMPARE(item->checkState(), toggles ? Qt::Checked : Qt::Unchecked);
    QCOMPARE(delegate.editorEvent(&key, &model, option, model.index(0, 0)), toggles);
    // Unchecked in all cases: where toggling is allowed, the key undoes the press, and elsewhere
    // neither had an effect.
    QCOMPARE(item->checkState(), Qt::Unchecked);
}

void TestItemDelegates::smallWidgets()
{
    CheckBoxWidget checkBoxWidget;
    QVERIFY(checkBoxWidget.checkBox());
    // The check box belongs to the widget, which deletes it.
    QCOMPARE(checkBoxWidget.checkBox()->parentWidget(), &checkBoxWidget);
    QVERIFY(checkBoxWidget.layout()->itemAt(0)->alignment() == (Qt::AlignHCenter | Qt::AlignVCenter));

    SettingsWidget settings;
    QCOMPARE(settings.objectName(), QStringLiteral("SettingsWidget"));
    // Size, title and object names come from the form and hold before the widget is shown or
    // filled.
    QCOMPARE(settings.size(), QSize(400, 300));
    QCOMPARE(settings.windowTitle(), QStringLiteral("Form"));
    QVERIFY(settings.findChild<QFormLayout*>("formLayout"));
}

QTEST_MAIN(TestItemDelegates)
#include "tst_itemdelegates.moc"
