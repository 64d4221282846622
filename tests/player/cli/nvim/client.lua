-- Neovim 0.7's language client on tavrin-cli lsp: the planted fault's diagnostic, completion
-- after goto, a jump to a label in an included file, and a rename across both files.
local cli = os.getenv('TAVRIN_CLI')
local dir = os.getenv('QUEST_DIR')
local failures = {}

local function check(ok, what)
  if not ok then table.insert(failures, what) end
end

local function run()
  vim.o.fileencodings = 'utf-8,cp1251'
  vim.o.fileformats = 'dos,unix'
  vim.o.hidden = true
  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/квест.qst'))
  local quest = vim.api.nvim_get_current_buf()
  check(vim.bo.fileencoding == 'cp1251', 'the quest reads as cp1251, not ' .. vim.bo.fileencoding)

  local id = vim.lsp.start_client({ name = 'tavrin', cmd = { cli, 'lsp' }, root_dir = dir })
  assert(id, 'the client does not start')
  vim.lsp.buf_attach_client(quest, id)
  local client = vim.lsp.get_client_by_id(id)

  -- The fault: "goto nowhere" on the fifth line.
  check(vim.wait(20000, function() return #vim.diagnostic.get(quest) > 0 end, 20),
        'no diagnostics arrive')
  local found = vim.diagnostic.get(quest)
  check(#found == 1, 'one diagnostic, not ' .. #found .. ': ' .. vim.inspect(found))
  local d = found[1] or {}
  check(d.lnum == 4, 'the diagnostic is on line 5, not ' .. tostring(d.lnum and d.lnum + 1))
  check((d.message or ''):find('goto names the label "nowhere"', 1, true),
        'the diagnostic says ' .. tostring(d.message))

  -- Labels offered after "goto ".
  local answer = client.request_sync('textDocument/completion', {
    textDocument = { uri = vim.uri_from_bufnr(quest) },
    position = { line = 3, character = 5 },
  }, 10000, quest)
  local labels = {}
  for _, item in ipairs((answer and answer.result and answer.result.items) or {}) do
    labels[item.label] = true
  end
  check(labels['сад'] and labels['start'], 'completion after goto offers ' .. vim.inspect(labels))

  -- Go to the definition of "сад" in "goto сад": the label line of the included file.
  vim.api.nvim_win_set_cursor(0, { 4, 7 })
  vim.lsp.buf.definition()
  check(vim.wait(10000, function()
    return vim.api.nvim_buf_get_name(0):find('сад.qst', 1, true) ~= nil
  end, 20), 'the definition opens ' .. vim.api.nvim_buf_get_name(0))
  local garden = vim.api.nvim_get_current_buf()
  local cursor = vim.api.nvim_win_get_cursor(0)
  check(cursor[1] == 1, 'the definition lands on line ' .. cursor[1] .. ', not 1')
  check(vim.api.nvim_buf_get_lines(garden, 0, 1, false)[1] == ':сад',
        'the included file reads ' .. vim.inspect(vim.api.nvim_buf_get_lines(garden, 0, 1, false)))

  -- Rename "сад" everywhere it is named literally.
  vim.cmd('buffer ' .. quest)
  vim.api.nvim_win_set_cursor(0, { 4, 7 })
  vim.lsp.buf.rename('огород')
  check(vim.wait(10000, function()
    return vim.api.nvim_buf_get_lines(quest, 3, 4, false)[1] == 'goto огород'
  end, 20), 'the rename does not reach the goto')
  local want = {
    [quest] = { ':start', 'pln Вы у калитки.', 'btn огород, В сад', 'goto огород', 'goto nowhere',
                'end', 'include сад.qst' },
    [garden] = { ':огород', 'pln Вы в саду.', 'xbtn огород, {pln Снова}, Ещё раз', 'btn start, Назад',
                 'end' },
  }
  for buf, lines in pairs(want) do
    local got = vim.api.nvim_buf_get_lines(buf, 0, #lines, false)
    check(vim.deep_equal(got, lines), 'after the rename ' .. vim.api.nvim_buf_get_name(buf) ..
          ' reads ' .. vim.inspect(got))
  end
  vim.lsp.stop_client(id)
end

local ok, err = pcall(run)
if not ok then table.insert(failures, 'error: ' .. tostring(err)) end
if #failures > 0 then
  io.stderr:write('FAIL: ' .. table.concat(failures, '\nFAIL: ') .. '\n')
  vim.cmd('cquit 1')
end
io.stdout:write('Neovim served: diagnostic, completion, definition and rename\n')
vim.cmd('qall!')
