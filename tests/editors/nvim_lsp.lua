-- Run by the editors test in nvim --headless: the built-in LSP client talks to
-- kolvexfmt --lsp through editors/nvim/kolvexfmt.lua, formats a whole buffer, a range of
-- another, a Latin 1 file, and one that kolvexfmt refuses, and writes what came of each to
-- $RESULT.
local result = { shown = {} }
local function finish()
  local file = io.open(os.getenv('RESULT'), 'w')
  file:write(vim.fn.json_encode(result))
  file:close()
  vim.cmd('qall!')
end

local ok, problem = pcall(function()
  package.path = os.getenv('EDITORS_DIR') .. '/nvim/?.lua;' .. package.path
  local kolvexfmt = require('kolvexfmt')
  local shown = vim.lsp.handlers['window/showMessage']
  vim.lsp.handlers['window/showMessage'] = function(err, message, ctx, config)
    table.insert(result.shown, message.message)
    return shown(err, message, ctx, config)
  end

  local function open(path)
    vim.cmd('edit ' .. vim.fn.fnameescape(path))
    local bufnr = vim.api.nvim_get_current_buf()
    local id = kolvexfmt.attach(bufnr, { cmd = { os.getenv('KOLVEXFMT'), '--lsp' } })
    assert(id, 'the client did not start')
    assert(vim.wait(10000, function()
      local client = vim.lsp.get_client_by_id(id)
      return client ~= nil and client.server_capabilities ~= nil
        and client.server_capabilities.documentRangeFormattingProvider == true
    end), 'the server did not initialise')
    return bufnr
  end

  -- The whole buffer, then written as the editor writes it.
  open(os.getenv('WHOLE_FILE'))
  vim.lsp.buf.formatting_sync(nil, 10000)
  vim.cmd('write')

  -- Lines 5 and 6 of another file, through the client's own handler for the answer.
  local bufnr = open(os.getenv('RANGE_FILE'))
  local tick = vim.api.nvim_buf_get_changedtick(bufnr)
  vim.lsp.buf.range_formatting({}, { 5, 0 }, { 6, 0 })
  result.range_changed = vim.wait(10000, function()
    return vim.api.nvim_buf_get_changedtick(bufnr) ~= tick
  end)
  vim.cmd('write')

  -- A file in Latin 1, which Neovim shows by its characters.
  open(os.getenv('ENCODED_FILE'))
  vim.lsp.buf.formatting_sync(nil, 10000)
  vim.cmd('write')

  -- A text that kolvexfmt refuses: a message, and the buffer as it was.
  bufnr = open(os.getenv('BAD_FILE'))
  local before = vim.api.nvim_buf_get_lines(bufnr, 0, -1, false)
  vim.lsp.buf.formatting_sync(nil, 10000)
  vim.wait(2000, function() return #result.shown > 0 end)
  result.bad_unchanged = vim.deep_equal(before, vim.api.nvim_buf_get_lines(bufnr, 0, -1, false))
  result.bad_modified = vim.bo[bufnr].modified
end)
if not ok then
  result.problem = tostring(problem)
end
finish()
