#pragma once
// A QR code of a text (error correction M) drawn with round modules that flow into their
// neighbours, on white, with an image over its centre.

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QUrl>

class ZelvoQrCode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // An asset name ("assets/images/...").
    Q_PROPERTY(QString centerImage READ centerImage WRITE setCenterImage NOTIFY centerImageChanged)
    // The image's side as a share of the code's.
    Q_PROPERTY(qreal centerImageScale READ centerImageScale WRITE setCenterImageScale NOTIFY centerImageChanged)
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY textChanged)

public:
    explicit ZelvoQrCode(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QString centerImage() const { return m_centerImageName; }
    void setCenterImage(const QString &name);
    qreal centerImageScale() const { return m_centerImageScale; }
    void setCenterImageScale(qreal scale);
    // Modules per side; 0 when the text cannot be encoded.
    int moduleCount() const { return m_modules; }

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void centerImageChanged();

private:
    void encode();

    QString m_text;
    QString m_centerImageName;
    QImage m_centerImage;
    qreal m_centerImageScale = 0.2;
    int m_modules = 0;
    QByteArray m_dark; // one byte per module, row by row
};
