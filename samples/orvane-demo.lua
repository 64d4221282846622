-- «Сторожка у старого сада»: a small game of our own for orvane and orvane-cli.
-- Written for Lua 5.0; saved in UTF-8.

font.backcolor (250, 246, 232)

--[[ The state lives in globals that are set only when missing, so a reload (the file
     saved while the game runs) keeps the player where he was. Long brackets nest, as
     in [[this note]]. ]]
room = room or "сторожка"
have = have or {}
chest_open = chest_open or false

local function title (text)
  font.align = "center"
  font.size = 18
  font.bold = true
  font.color (110, 50, 10)
  print (text)
  font.clear ()
  print ("\n")
end

-- A link in blue; the text after it goes back to the colour before.
local function link (text)
  local r, g, b = font.color ()
  font.color (0, 0, 190)
  font.link = true
  print (text)
  font.link = false
  font.color (r, g, b)
end

local function say (...)
  print (unpack (arg))
end

local function has (thing)
  for _, held in have do
    if held == thing then return true end
  end
  return false
end

local rooms = {}

rooms["сторожка"] = function ()
  title ("Сторожка")
  say ("Тесная комната пахнет воском и яблоками. У стены стоит ")
  link ("сундук")
  if chest_open then say (", его крышка откинута") end
  say (". Дверь ведёт ")
  link ("в сад")
  say (".\n")
end

rooms["сад"] = function ()
  title ("Старый сад")
  say ("Яблони стоят в траве по колено. ")
  if not has ("ключ") then
    say ("Под ближним деревом блестит ")
    link ("ключ")
    say (". ")
  end
  say ("Тропинка уходит ")
  link ("в сторожку")
  say (".\n")
end

local function look ()
  rooms[room] ()
end

local function go (where)
  if rooms[where] then
    room = where
    look ()
  else
    say ("Туда не пройти.\n")
  end
end

local function take (thing)
  if room == "сад" and thing == "ключ" and not has ("ключ") then
    table.insert (have, "ключ")
    font.italic = true
    say ("Вы подняли маленький медный ключ.\n")
    font.italic = false
  else
    say ("Здесь этого нет.\n")
  end
end

local function open_chest ()
  if room ~= "сторожка" then
    say ("Сундук остался в сторожке.\n")
  elseif chest_open then
    say ("Сундук уже открыт и пуст.\n")
  elseif not has ("ключ") then
    font.color (150, 0, 0)
    say ("Сундук заперт.\n")
    font.color (0, 0, 0)
  else
    chest_open = true
    font.align = "center"
    font.size = 24
    font.color (0, 120, 0)
    font.bold = true
    print ("Сундук открыт!")
    font.clear ()
    print ("\n")
    say ("Внутри лежит письмо смотрителя: «Сад теперь ваш. Берегите яблони».\n")
    font.align = "right"
    font.italic = true
    say ("— смотритель")
    font.clear ()
    say ("\n")
  end
end

local function help ()
  font.underline = true
  say ("Команды")
  font.underline = false
  say (": осмотреться, идти сад, идти сторожка, взять ключ, открыть сундук, вещи.\n" ..
       "Можно и щёлкать по синим словам.\n")
end

local verbs = {
  ["осмотреться"] = look, ["о"] = look,
  ["идти"] = go, ["взять"] = take,
  ["открыть"] = function () open_chest () end,
  ["вещи"] = function ()
    if table.getn (have) == 0 then say ("У вас ничего нет.\n")
    else say ("У вас есть: " .. table.concat (have, ", ") .. ".\n") end
  end,
  ["помощь"] = help, ["?"] = help,
}

function parse (command)
  local _, _, verb, rest = string.find (command, "^%s*(%S+)%s*(.-)%s*$")
  local act = verb and verbs[verb]
  if act then
    act (rest)
  elseif verb then
    say ("Не понимаю «" .. command .. "». Наберите «помощь».\n")
  end
end

local clicks = {
  ["в сад"] = function () go ("сад") end,
  ["в сторожку"] = function () go ("сторожка") end,
  ["ключ"] = function () take ("ключ") end,
  ["сундук"] = open_chest,
}

function URLCLICK (text)
  local act = clicks[text]
  if act then act () else say ("Ничего не происходит.\n") end
end

look ()
