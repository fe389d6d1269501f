unit u;
interface
type
tcls = class
procedure count; virtual;
function value: Integer;
class function item: tcls; static;
constructor create;
end;
trec = record class operator add(a, b: trec): trec; end;
function printf(fmt: PChar): Integer; cdecl; varargs; external 'c';
operator + (a, b: trec) done: trec;
implementation
procedure tcls.count; begin VALUE; end;
function tcls.value: Integer; begin VALUE := 1; PRINTF('x'); end;
class function tcls.item: tcls; begin ITEM := nil; end;
constructor tcls.create; begin COUNT; end;
class operator trec.add(a, b: trec): trec; begin end;
operator + (a, b: trec) done: trec; begin DONE := A; end;
end.
