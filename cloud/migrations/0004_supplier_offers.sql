-- Only supplier accounts publish offers, and only their own. Offers are shown to every pharmacy,
-- so whoever may call itself a supplier reaches every pharmacy's marketplace.
--
-- A signed-in user creates only a pharmacy account for itself (what a device does at sign-up).
-- A supplier account is made by the vendor's portal or an operator with the service role, which
-- bypasses row-level security: once the supplier's user has signed up,
--   insert into public.accounts (auth_user_id, name, type, email)
--   values ('<user id>', '<name>', 'supplier', '<e-mail>');
-- No account changes its own `type`: users may update only `name` and `email` (0003's grants).

create function app_private.my_supplier_account_ids() returns setof uuid
language sql stable security definer
set search_path = ''
as $$
  select a.id from public.accounts a
  where a.auth_user_id = auth.uid() and a.type = 'supplier';
$$;

revoke all on function app_private.my_supplier_account_ids() from public;
grant execute on function app_private.my_supplier_account_ids() to authenticated;

drop policy accounts_create_own on public.accounts;
create policy accounts_create_own on public.accounts for insert to authenticated
  with check (auth_user_id = (select auth.uid()) and type = 'pharmacy');

drop policy supplier_catalog_manage_own on public.supplier_catalog;
create policy supplier_catalog_manage_own on public.supplier_catalog for all to authenticated
  using (supplier_id in (select app_private.my_supplier_account_ids()))
  with check (supplier_id in (select app_private.my_supplier_account_ids()));
