#pragma once

namespace tesvon::exporting {

// Ascending: documents 1..DocCount (file order); Descending: DocCount..1.
enum class HtmlOrder { Ascending, Descending };

}  // namespace tesvon::exporting
