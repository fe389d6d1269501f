type
  TNotify = procedure(Sender: TObject) of object;
  TCallback = function(x: Integer): Boolean; cdecl;
  TRef = reference to procedure(x: Integer);
  TPlain = procedure;
var
  Handler: procedure(a: Integer) of object;
begin
end.
