// Text put into SVG and HTML files: markup characters escaped, nothing a parser would refuse.
#pragma once

#include <string>
#include <string_view>

// The text as element content or an attribute value: & < > " ' as entities; UTF-8
// kept as it is; control characters and bytes that are not UTF-8 written out as
// a message writes them ("\t", "\x01"), so a name typed with anything in it still
// gives a file every parser reads.
std::string MarkupText(std::string_view text);

// A number with a fixed count of decimals in the C locale ("5.00"), "0" for
// anything that is not a finite number, so a drawing never holds "nan".
std::string DecimalText(double value, int decimals);
