type
  TStrHelper = record helper for string
    function Upper: string;
  end;
  TIntHelper = type helper for Integer
    function Twice: Integer;
  end;
  TObjHelper = class helper(TBaseHelper) for TObject
    procedure Show;
  end;
begin
end.
