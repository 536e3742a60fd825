// The conversion rows. The rates are the irrevocably fixed euro conversion rates, six
// significant digits each; the Belgian and the Luxembourg franc share one.
#include "ConversionTable.h"

namespace kurswandler {
namespace {

constexpr ConversionRow Row(std::string_view listText, Direction direction, std::string_view rate,
                            std::string_view unitText) {
  return {listText, direction, rate, FactorFor(direction, rate), unitText};
}

constexpr Direction To = Direction::ToEuro;
constexpr Direction From = Direction::FromEuro;

constexpr std::array<ConversionRow, RowCount> Rows = {{
    Row("Umrechnung von DM zu Euro", To, "1.95583", "Euro"),
    Row("Umrechnung von Belgische/Luxemburgische Franken zu Euro", To, "40.3399", "Euro"),
    Row("Umrechnung von Franzoesische Franken zu Euro", To, "6.55957", "Euro"),
    Row("Umrechnung von Peseten zu Euro", To, "166.386", "Euro"),
    Row("Umrechnung von Irische Pfund zu Euro", To, "0.787564", "Euro"),
    Row("Umrechnung von Lire zu Euro", To, "1936.27", "Euro"),
    Row("Umrechnung von Gulden zu Euro", To, "2.20371", "Euro"),
    Row("Umrechnung von Schilling zu Euro", To, "13.7603", "Euro"),
    Row("Umrechnung von Escudos zu Euro", To, "200.482", "Euro"),
    Row("Umrechnung von Finnmark zu Euro", To, "5.94573", "Euro"),
    Row("Umrechnung von Drachmen zu Euro", To, "340.75", "Euro"),
    Row("Umrechnung von Euro zu DM", From, "1.95583", "DM"),
    Row("Umrechnung von Euro zu Belgische/Luxemburgische Franken", From, "40.3399",
        "Belgische Franken und Luxemburgische Franken"),
    Row("Umrechnung von Euro zu Franzoesische Franken", From, "6.55957", "Franzoesische Franken"),
    Row("Umrechnung von Euro zu Peseten", From, "166.386", "Spanische Peseten"),
    Row("Umrechnung von Euro zu Irische Pfund", From, "0.787564", "Irische Pfund"),
    Row("Umrechnung von Euro zu Lire", From, "1936.27", "Italienische Lire"),
    Row("Umrechnung von Euro zu Gulden", From, "2.20371", "Niederlaendische Gulden"),
    Row("Umrechnung von Euro zu Schilling", From, "13.7603", "Oesterreichische Schilling"),
    Row("Umrechnung von Euro zu Escudos", From, "200.482", "Portugiesische Escudos"),
    Row("Umrechnung von Euro zu Finnmark", From, "5.94573", "Finnmark"),
    Row("Umrechnung von Euro zu Drachmen", From, "340.75", "Griechische Drachmen"),
}};

// 340.75 = 1363 / 4 is exact in every format, so its factor is the rate itself.
static_assert(Rows[21].factor == Extended{false, 1363ULL << 42, -44});

}  // namespace

const std::array<ConversionRow, RowCount>& ConversionRows() { return Rows; }

const ConversionRow* FindRow(int position) {
  if (position < 0 || position >= RowCount) return nullptr;
  return &Rows[static_cast<std::size_t>(position)];
}

std::array<std::string_view, RowCount> ListTexts() {
  std::array<std::string_view, RowCount> texts;
  for (std::size_t i = 0; i < Rows.size(); ++i) texts[i] = Rows[i].listText;
  return texts;
}

}  // namespace kurswandler
