-- kolvexfmt as a language server in Neovim's built-in client (Neovim 0.7 and later): the
-- whole buffer or a selection formatted exactly as kolvexfmt formats the file, with the
-- settings of the nearest kolvexfmt.toml above it.
--
-- In init.lua:   require('kolvexfmt').setup()              (this file on 'runtimepath' as
--                                                            lua/kolvexfmt.lua)
-- Options:       require('kolvexfmt').setup({ cmd = { '/usr/bin/kolvexfmt', '--lsp' },
--                                             format_on_save = true })
-- Then :lua vim.lsp.buf.formatting() formats the buffer and, in Visual mode,
-- :lua vim.lsp.buf.range_formatting() the lines selected. A text that kolvexfmt refuses
-- (an end without its begin) is reported and left as it is.
local M = {}

local function root_of(path)
  local found = vim.fn.findfile('kolvexfmt.toml', vim.fn.fnamemodify(path, ':p:h') .. ';')
  if found ~= '' then
    return vim.fn.fnamemodify(found, ':p:h')
  end
  return vim.fn.fnamemodify(path, ':p:h')
end

-- Starts (or reuses) the server for the buffer and attaches it; the client's id.
function M.attach(bufnr, options)
  options = options or {}
  bufnr = bufnr or vim.api.nvim_get_current_buf()
  local config = {
    name = 'kolvexfmt',
    cmd = options.cmd or { 'kolvexfmt', '--lsp' },
    root_dir = root_of(vim.api.nvim_buf_get_name(bufnr)),
  }
  local id = nil
  for _, client in pairs(vim.lsp.get_active_clients()) do
    if client.name == config.name and client.config.root_dir == config.root_dir then
      id = client.id
    end
  end
  id = id or vim.lsp.start_client(config)
  if id then
    vim.lsp.buf_attach_client(bufnr, id)
  end
  if id and options.format_on_save then
    vim.api.nvim_create_autocmd('BufWritePre', {
      buffer = bufnr,
      callback = function()
        vim.lsp.buf.formatting_sync(nil, 2000)
      end,
    })
  end
  return id
end

-- Attaches the server to every Pascal buffer.
function M.setup(options)
  vim.api.nvim_create_autocmd('FileType', {
    pattern = { 'pascal', 'delphi' },
    callback = function(event)
      M.attach(event.buf, options)
    end,
  })
end

return M
