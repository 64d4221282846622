#include "runner/core/prelude.h"

namespace orvane {

// Written in the Lua 5.0 subset; it calls the host functions through their globals, as a
// game may replace them.
const std::string_view kPrelude = R"lua(function _ALERT (error)
  font.color (255, 0, 0)
  print (error)
  font.clear ()
end

font = { _size = 10, _align = "left", _r = 0, _g = 0, _b = 0 }

function font.color (r, g, b)
  if r then
    setfontcolor (r, g, b)
    font._r, font._g, font._b = r, g, b
  else
    return font._r, font._g, font._b
  end
end

function font.backcolor (r, g, b)
  setbackcolor (r, g, b)
end

function font.clear ()
  font.color (0, 0, 0)
  font.bold = false
  font.italic = false
  font.link = false
  font.underline = false
  font.size = 12
  font.align = "left"
end

setmetatable (font, {
  __index = function (t, k)
    local kind = type (k)
    if kind == "string" or kind == "number" then
      return rawget (t, "_" .. k)
    end
  end,
  __newindex = function (t, k, v)
    if k == "bold" then setfontbold (v)
    elseif k == "italic" then setfontitalic (v)
    elseif k == "underline" then setfontunderline (v)
    elseif k == "link" then setfontlink (v)
    elseif k == "size" then setfontsize (v)
    elseif k == "align" then
      if v == "left" then setcenteralign (false); setrightalign (false)
      elseif v == "right" then setrightalign (true); setcenteralign (false)
      elseif v == "center" then setcenteralign (true); setrightalign (false)
      end
    else
      rawset (t, k, v)
      return
    end
    rawset (t, "_" .. k, v)
  end
})

font.clear ()
)lua";

}  // namespace orvane
