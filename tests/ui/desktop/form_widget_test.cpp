/*
 * Checks the distances, fonts, alignment and text format that form_widget gives its items. The
 * geometry tests fill a form with blocks of known height and then build a laid_out over it, which
 * sizes the form and runs its layouts without showing it. Distances are then read as pixels in
 * form coordinates. The items have to be in the form before laid_out is built, because the layouts
 * are activated in its constructor.
 */
#include "ui/form_widget.h"

#include <gtest/gtest.h>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <array>

#include "ui/ui_theme.h"

namespace {

using varnex::ui::form_widget;
using varnex::ui::ui_theme;

// A widget of a fixed height, so every distance in the form is the form's own spacing.
QWidget* block(int height = 20) {
  // Made without a parent; the form takes it in when it is added, as the section tests check
  // through parentWidget().
  auto* w = new QWidget;
  w->setFixedHeight(height);
  return w;
}

// The count is a template argument so that the result can be unpacked with a structured binding,
// whose number of names must equal n.
template <std::size_t n>
std::array<QWidget*, n> blocks() {
  std::array<QWidget*, n> result;
  for (QWidget*& w : result)
    w = block();
  return result;
}

// The fixed height keeps the font's metrics out of the measured gaps.
QLabel* fixed_label(const QString& text) {
  auto* label = new QLabel(text);
  label->setFixedHeight(16);
  return label;
}

// Lays the form out at its preferred height; positions are then in form coordinates.
struct laid_out {
  explicit laid_out(form_widget& form) : form(form) {
    // At exactly the hinted height there is no spare space that a layout could spread between the
    // items. The width of 400 is what the horizontal checks count on.
    form.resize(400, form.sizeHint().height());
    form.layout()->activate();
    // A hidden widget's layouts do not run by themselves. The form's own layout goes first, since
    // it gives the inner ones their rectangles.
    for (QLayout* inner : form.findChildren<QLayout*>())
      inner->activate();
  }
  // mapTo() also covers widgets nested in a group box, whose own y() is relative to the box.
  int top(const QWidget* w) const { return w->mapTo(&form, QPoint(0, 0)).y(); }
  int bottom(const QWidget* w) const { return top(w) + w->height(); }
  // The empty space between two widgets stacked one above the other.
  int gap(const QWidget* above, const QWidget* below) const { return top(below) - bottom(above); }
  form_widget& form;
};

TEST(form_widget_test, items_are_the_style_spacing_apart_and_the_first_has_no_space_above) {
  form_widget form;
  const auto [first_field, second_field, plain] = blocks<3>();
  form.add_row(fixed_label("First"), first_field);
  form.add_row("Second", second_field);
  form.add_widget(plain);
  const laid_out l(form);

  const auto labels = form.findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 2);
  EXPECT_EQ(l.top(labels[0]), 0);
  EXPECT_EQ(l.gap(labels[0], first_field), 0) << "the label sits right above its field";
  // No spacing is passed to this form, so the style's value applies.
  EXPECT_EQ(l.gap(first_field, labels[1]), 10) << "the application style's vertical spacing";
  EXPECT_EQ(l.gap(second_field, plain), 10);
}

TEST(form_widget_test, header_sub_label_and_row) {
  form_widget form(nullptr, false, 7);
  QLabel* sub = fixed_label("sub");
  QWidget* field = block();
  form.add_header("Header", sub);
  form.add_row(nullptr, field);
  const laid_out l(form);

  QLabel* header = nullptr;
  for (QLabel* label : form.findChildren<QLabel*>())
    if (label->text() == "Header") header = label;
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(l.top(header), 0);
  // The sub-label keeps its own distance of 5, whatever the form's spacing; the row below it gets
  // the 7 passed above.
  EXPECT_EQ(l.gap(header, sub), 5);
  EXPECT_EQ(l.gap(sub, field), 7);
  EXPECT_EQ(header->font(), ui_theme::theme_->large_header_text_font());
  EXPECT_EQ(sub->font(), ui_theme::theme_->small_text_font());
  EXPECT_TRUE(header->alignment().testFlag(Qt::AlignHCenter));
  EXPECT_TRUE(sub->alignment().testFlag(Qt::AlignHCenter));
  EXPECT_FALSE(header->wordWrap());
}

TEST(form_widget_test, sections_keep_three_spacings_from_their_neighbours) {
  form_widget form(nullptr, false, 10);
  const auto [before, first_inside, second_inside, after] = blocks<4>();
  form.add_widget(before);
  form.start_section("Section");
  form.add_widget(first_inside);
  form.add_widget(second_inside);
  form.end_section();
  form.add_widget(after);
  const laid_out l(form);

  auto* box = form.findChild<QGroupBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), "Section");
  EXPECT_EQ(first_inside->parentWidget(), box);
  // Three spacings of 10: the block ends at 20 and the box starts at 50.
  EXPECT_EQ(l.gap(before, box), 30);
  // Both sides are in the box's coordinates, so the title and margins of the box drop out.
  EXPECT_EQ(first_inside->y(), box->layout()->contentsRect().top())
      << "no extra space above the first item of a section";
  EXPECT_EQ(l.gap(first_inside, second_inside), 10);
  EXPECT_EQ(l.gap(box, after), 30);
}

TEST(form_widget_test, an_untitled_section_opens_no_group_box) {
  form_widget form(nullptr, false, 10);
  const auto [before, inside, after] = blocks<3>();
  form.add_widget(before);
  form.start_section("");
  form.add_widget(inside);
  form.end_section();
  form.add_widget(after);
  const laid_out l(form);

  EXPECT_EQ(form.findChild<QGroupBox*>(), nullptr);
  EXPECT_EQ(inside->parentWidget(), &form);
  // Without a box the section still keeps 3 * 10 from its neighbours.
  EXPECT_EQ(l.gap(before, inside), 30);
  EXPECT_EQ(l.gap(inside, after), 30);
}

TEST(form_widget_test, a_fixed_spacing_replaces_the_automatic_one) {
  form_widget form(nullptr, false, 10);
  const auto [first, second, third, fourth] = blocks<4>();
  form.add_widget(first);
  form.add_spacing(20);
  form.add_widget(second);
  form.insert_spacing();  // the due spacing now; the next item gets one of its own
  form.add_widget(third);
  form.add_stretch(1);  // a stretch keeps the spacing that is due
  form.add_widget(fourth);
  const laid_out l(form);

  EXPECT_EQ(l.gap(first, second), 20);
  // 10 from insert_spacing() and 10 of the third item's own.
  EXPECT_EQ(l.gap(second, third), 20);
  // At the hinted height the stretch takes up no pixels, which leaves the 10.
  EXPECT_EQ(l.gap(third, fourth), 10);
}

TEST(form_widget_test, notes_label_rows_and_centred_widgets) {
  form_widget form(nullptr, false, 10);
  auto* note = new QLabel("note");
  QWidget* field = block();
  QWidget* centred = block();
  centred->setFixedWidth(50);
  form.add_row("Left", "Right", field, note);
  form.add_centered_widget(centred);
  const laid_out l(form);

  EXPECT_EQ(note->font(), ui_theme::theme_->small_text_font());
  EXPECT_EQ(l.gap(field, note), 0) << "the note sits right below its field";
  EXPECT_EQ(l.gap(note, centred), 10);
  EXPECT_EQ(centred->mapTo(&form, QPoint(0, 0)).x(), (400 - 50) / 2);

  QLabel* left = nullptr;
  QLabel* right = nullptr;
  for (QLabel* label : form.findChildren<QLabel*>()) {
    if (label->text() == "Left") left = label;
    if (label->text() == "Right") right = label;
  }
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->mapTo(&form, QPoint(0, 0)).x(), 0);
  EXPECT_EQ(right->mapTo(&form, QPoint(right->width(), 0)).x(), 400) << "right text at the edge";
}

// Field names, property values and headers often carry a server's or a document's text.
TEST(form_widget_test, labels_made_by_the_form_show_their_text_as_plain_text) {
  form_widget form;
  // Qt's automatic text format would take this for rich text.
  const QString markup = "<img src=\"file:///x.png\"><a href=\"https://x.example\">x</a>";
  form.add_row(markup, block());
  form.add_row(markup, markup, block());
  form.add_prop_row(markup, markup);
  form.add_header(markup);
  const auto labels = form.findChildren<QLabel*>();
  // One label from the first row, two from the second, two from the property row and one header.
  ASSERT_EQ(labels.size(), 6);
  for (const QLabel* label : labels) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), markup);
  }
}

}  // namespace
