/*
 * Feeds a table of site addresses to ProductSite::pageUrl and isUsable and requires the two to
 * agree. A row with an empty expected page must give no URL and count as unusable; every other row
 * must give exactly that URL. QtTest joins the table to the test by the _data suffix and runs the
 * test once per row.
 */
#include "ProductSite.h"

#include <QTest>

using namespace qm;

class ProductSiteTest : public QObject {
    Q_OBJECT
private slots:
    // Settings opens the site's root page with a fragment, and only an https
    // address with a host counts as a site.
    void pageUrl_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("page"); // empty: no page

        QTest::newRow("none") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("bare host") << "https://quillmere.example" << "https://quillmere.example/#privacy";
        QTest::newRow("root page") << "https://quillmere.example/" << "https://quillmere.example/#privacy";
        QTest::newRow("own fragment replaced") << "https://quillmere.example/#about" << "https://quillmere.example/#privacy";
        QTest::newRow("product folder") << "https://example.org/quillmere/" << "https://example.org/quillmere/#privacy";
        QTest::newRow("scheme in capitals") << "HTTPS://quillmere.example" << "https://quillmere.example/#privacy";
        QTest::newRow("plain http") << "http://quillmere.example" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        // Three slashes leave the host empty, so "privacy" is a path here and the https scheme
        // alone is not enough.
        QTest::newRow("no host") << "https:///privacy" << "";
        QTest::newRow("no scheme") << "quillmere.example" << "";
        QTest::newRow("not an address") << "https://quill mere.example" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
    }

    void pageUrl()
    {
        QFETCH(QString, site);
        QFETCH(QString, page);
        const auto url = ProductSite::pageUrl(site, QStringLiteral("privacy"));
        QCOMPARE(url.has_value(), !page.isEmpty());
        QCOMPARE(ProductSite::isUsable(site), !page.isEmpty());
        // The check above has already returned if a URL was due but absent, so this only spares
        // the rows without a page.
        if (url)
            QCOMPARE(url->toString(), page);
    }
};

QTEST_GUILESS_MAIN(ProductSiteTest)
#include "tst_productsite.moc"
