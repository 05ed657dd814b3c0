#include "app/socket_control_ui/png_portwell.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/twips.h"

namespace quillpost {
namespace {

// Each text field with its label; "&" marks the access key, which moves to the field.
struct FieldPlace {
    const char* Label;
    int Top;
    int Width;
    const char* Text;
};
constexpr FieldPlace kFields[] = {
    {"Remote&Host", 645, 2400, ""},
    {"RemoteP&ort", 1125, 1455, "0"},
    {"&LocalPort", 1605, 1455, "0"},
};

constexpr int kLabelLeft = 195;
constexpr int kFieldLeft = 1530;

}  // namespace

png_Portwell::png_Portwell(QWidget* parent) : QWidget(parent) {
    setWindowTitle("General");
    setFixedSize(TwipsSize(5625, 3105));

    auto* protocolLabel = new QLabel("Protocol", this);
    protocolLabel->move(TwipsToPixels(kLabelLeft), TwipsToPixels(150));
    auto* protocol = new QComboBox(this);
    protocol->setObjectName("Combo1");
    protocol->addItems({"0 - sckTCPProtocol", "1 - sckUDPProtocol"});
    protocol->setGeometry(TwipsRect(kFieldLeft, 165, 2400, 315));

    for (int i = 0; i < int(std::size(kFields)); ++i) {
        auto* label = new QLabel(kFields[i].Label, this);
        label->setObjectName(QString("Label(%1)").arg(i));
        label->move(TwipsToPixels(kLabelLeft), TwipsToPixels(kFields[i].Top));
        auto* field = new QLineEdit(kFields[i].Text, this);
        field->setObjectName(QString("Text1(%1)").arg(i));
        field->setGeometry(TwipsRect(kFieldLeft, kFields[i].Top, kFields[i].Width, 285));
        label->setBuddy(field);
    }
}

}  // namespace quillpost
