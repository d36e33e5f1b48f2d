// The folder tree's item model checked by Qt's own model tester while the outline is built, reset, read
// and opened over a small real folder.
#include <QAbstractItemModelTester>
#include <QtTest>

#include <filesystem>

#include "fsbrowse/DirectoryOutline.h"
#include "support/TempFolder.h"
#include "ui/OutlineModel.h"

using orv::fsbrowse::DirectoryOutline;
using orv::fsbrowse::OutlineItem;

class OutlineModelTest : public QObject {
    Q_OBJECT

private slots:
    void consistentThroughResetReadsAndOpening() {
        orvtest::CurrentDirectoryGuard guard;
        orvtest::TempFolder folder;
        folder.mkdirs("photos/2005/summer");
        folder.mkdirs("photos/2006");
        folder.mkdirs("music");
        folder.mkdirs(".hidden");
        folder.put("photos/1.jpg");
        std::filesystem::current_path(folder.at("photos/2005"));

        DirectoryOutline outline;
        OutlineModel model(outline);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // A fresh drive: one unread root, which offers to be opened.
        outline.setDrive(folder.path() + "/");
        QCOMPARE(model.rowCount(), 1);
        OutlineItem* root = outline.rootItem();
        QVERIFY(root);
        const QModelIndex rootIndex = model.indexOf(root);
        QCOMPARE(OutlineModel::itemAt(rootIndex), root);
        QVERIFY(model.hasChildren(rootIndex));

        // Reading inserts the children under their parent, in the name order, hidden names left out.
        outline.expandBranch(*root);
        QCOMPARE(model.rowCount(rootIndex), 2);
        QCOMPARE(model.data(model.index(0, 0, rootIndex)).toString(), QStringLiteral("music"));
        const QModelIndex photos = model.index(1, 0, rootIndex);
        QCOMPARE(model.data(photos).toString(), QStringLiteral("photos"));
        QCOMPARE(model.rowCount(photos), 2);
        const QModelIndex y2005 = model.index(0, 0, photos);
        QCOMPARE(model.parent(y2005), photos);
        QCOMPARE(model.data(model.index(0, 0, y2005)).toString(), QStringLiteral("summer"));
        // Every item's index leads back to the item.
        for (const QModelIndex& index : {rootIndex, photos, y2005})
            QCOMPARE(model.indexOf(OutlineModel::itemAt(index)), index);

        // Collapsing and opening again keeps the rows; a new drive resets the model.
        outline.collapse(*OutlineModel::itemAt(photos));
        outline.expand(*OutlineModel::itemAt(photos));
        QCOMPARE(model.rowCount(photos), 2);
        outline.setDrive(folder.at("music") + "/");
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(OutlineModel::itemAt(model.index(0, 0)), outline.rootItem());
    }
};

QTEST_MAIN(OutlineModelTest)
#include "outline_model_test.moc"
